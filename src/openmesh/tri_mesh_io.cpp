// Mesh files through OpenMesh's IO manager.
#include <istream>
#include <ostream>

#include <OpenMesh/Core/IO/IOManager.hh>
#include <OpenMesh/Core/IO/exporter/ExporterT.hh>
#include <OpenMesh/Core/IO/importer/ImporterT.hh>
#include <OpenMesh/Core/IO/reader/OBJReader.hh>
#include <OpenMesh/Core/IO/reader/OFFReader.hh>
#include <OpenMesh/Core/IO/reader/OMReader.hh>
#include <OpenMesh/Core/IO/reader/PLYReader.hh>
#include <OpenMesh/Core/IO/reader/STLReader.hh>
#include <OpenMesh/Core/IO/writer/OBJWriter.hh>
#include <OpenMesh/Core/IO/writer/OFFWriter.hh>
#include <OpenMesh/Core/IO/writer/OMWriter.hh>
#include <OpenMesh/Core/IO/writer/PLYWriter.hh>
#include <OpenMesh/Core/IO/writer/STLWriter.hh>
#include <OpenMesh/Core/System/omstream.hh>

#include "geode/error.h"
#include "geode/format.h"
#include "openmesh/open_mesh_log_silencer.h"
#include "openmesh/tri_mesh.h"

namespace geode {

namespace {

using OpenMesh::IO::Options;

// Every format module is registered before the first read or write.
[[maybe_unused]] const bool kFormatsRegistered = [] {
  OpenMesh::IO::OBJReader();
  OpenMesh::IO::OFFReader();
  OpenMesh::IO::OMReader();
  OpenMesh::IO::PLYReader();
  OpenMesh::IO::STLReader();
  OpenMesh::IO::OBJWriter();
  OpenMesh::IO::OFFWriter();
  OpenMesh::IO::OMWriter();
  OpenMesh::IO::PLYWriter();
  OpenMesh::IO::STLWriter();
  return true;
}();

// ASCII only, whatever the process locale.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// The extension of the file name's last component, with its dot; empty if
// it has none.
std::string extension(const std::string& filename) {
  const size_t slash = filename.find_last_of('/');
  const size_t dot = filename.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return filename.substr(dot);
}

// OpenMesh's STL reader takes a stream as ASCII unless told otherwise, and
// reads a binary one as an empty mesh without reporting a failure. A binary
// STL is 84 bytes (header and little-endian triangle count) plus 50 bytes per
// triangle; the stream is left where it was.
bool is_binary_stl(std::istream& stream) {
  const std::streampos start = stream.tellg();
  if (start < 0) return false;
  unsigned char head[84];
  const bool complete = bool(stream.read(reinterpret_cast<char*>(head), sizeof head));
  stream.clear();
  stream.seekg(0, std::ios::end);
  const std::streamoff size = stream.tellg() - start;
  stream.seekg(start);
  if (!complete) return false;
  const std::streamoff count = std::streamoff(head[80]) | std::streamoff(head[81]) << 8 |
                               std::streamoff(head[82]) << 16 | std::streamoff(head[83]) << 24;
  return size == 84 + 50 * count;
}

}  // namespace

OpenMeshLogSilencer::OpenMeshLogSilencer(bool log, bool err, bool out)
    : log_enabled_(omlog().is_enabled()),
      err_enabled_(omerr().is_enabled()),
      out_enabled_(omout().is_enabled()) {
  if (log) omlog().disable();
  if (out) omout().disable();
  if (err) omerr().disable();
}

OpenMeshLogSilencer::~OpenMeshLogSilencer() {
  if (log_enabled_) omlog().enable();
  if (err_enabled_) omerr().enable();
  if (out_enabled_) omout().enable();
}

void TriMesh::read(const std::string& filename) {
  OpenMeshLogSilencer silencer(true, true, true);
  clear();
  Options options;
  OpenMesh::IO::ImporterT<TriMesh> importer(*this);
  if (!OpenMesh::IO::IOManager().read(filename, importer, options))
    throw IOError(format("TriMesh::read: failed to read mesh '%s'", filename));
}

void TriMesh::read(std::istream& stream, const std::string& ext) {
  OpenMeshLogSilencer silencer(true, true, true);
  clear();
  Options options;
  if (lower(ext) == ".stl" && is_binary_stl(stream)) options += Options::Binary;
  OpenMesh::IO::ImporterT<TriMesh> importer(*this);
  if (!OpenMesh::IO::IOManager().read(stream, ext, importer, options))
    throw IOError(format("TriMesh::read: failed to read mesh from stream, type '%s'", ext));
}

Options TriMesh::write_options(const std::string& ext, bool normals) const {
  Options options;
  if (ext == ".ply" || ext == ".stl") options += Options::Binary;
  if (has_vertex_colors() && n_vertices()) options += Options::VertexColor;
  if (normals && has_vertex_normals()) options += Options::VertexNormal;
  if (ext != ".stl" && has_face_colors() && n_faces()) options += Options::FaceColor;
  return options;
}

void TriMesh::write_file(const std::string& filename, bool normals) const {
  const Options options = write_options(lower(extension(filename)), normals);
  OpenMesh::IO::ExporterT<TriMesh> exporter(*this);
  if (!OpenMesh::IO::IOManager().write(filename, exporter, options))
    throw IOError(format("TriMesh::write: failed to write mesh to file '%s'", filename));
}

void TriMesh::write(const std::string& filename) const { write_file(filename, false); }

void TriMesh::write_with_normals(const std::string& filename) const { write_file(filename, true); }

void TriMesh::write(std::ostream& stream, const std::string& ext) const {
  OpenMeshLogSilencer silencer(true, true, true);
  const std::string lower_ext = lower(ext);
  OpenMesh::IO::ExporterT<TriMesh> exporter(*this);
  if (!OpenMesh::IO::IOManager().write(stream, lower_ext, exporter, write_options(lower_ext, false)))
    throw IOError("TriMesh::write: failed to write mesh to stream");
}

}  // namespace geode
