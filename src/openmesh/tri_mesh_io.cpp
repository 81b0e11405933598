// Mesh files: read by our own readers, written through OpenMesh's IO manager.
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>

#include <OpenMesh/Core/IO/IOManager.hh>
#include <OpenMesh/Core/IO/exporter/ExporterT.hh>
#include <OpenMesh/Core/IO/writer/OBJWriter.hh>
#include <OpenMesh/Core/IO/writer/OFFWriter.hh>
#include <OpenMesh/Core/IO/writer/OMWriter.hh>
#include <OpenMesh/Core/IO/writer/PLYWriter.hh>
#include <OpenMesh/Core/IO/writer/STLWriter.hh>
#include <OpenMesh/Core/System/omstream.hh>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "openmesh/mesh_format_readers.h"
#include "openmesh/open_mesh_log_silencer.h"
#include "openmesh/tri_mesh.h"

namespace geode {

namespace {

using OpenMesh::IO::Options;

// Every writer is registered before the first read or write.
[[maybe_unused]] const bool kFormatsRegistered = [] {
  // Each call reaches the writer's single instance, whose constructor registers it with the IO
  // manager. Naming the writers here also keeps them in a statically linked program.
  OpenMesh::IO::OBJWriter();
  OpenMesh::IO::OFFWriter();
  OpenMesh::IO::OMWriter();
  OpenMesh::IO::PLYWriter();
  OpenMesh::IO::STLWriter();
  return true;
}();

// ASCII only, whatever the process locale.
std::string lower(std::string text) {
  // Only the bytes from A to Z change, so ".STL" becomes ".stl" and the bytes of UTF-8 characters
  // stay as they are.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// The extension of the file name's last component, with its dot; empty if
// it has none.
std::string extension(const std::string& filename) {
  const size_t slash = filename.find_last_of('/');
  const size_t dot = filename.find_last_of('.');
  // A dot before the last slash belongs to a directory: "a.b/mesh" has no extension, while
  // "a.b/mesh.x.ply" gives ".ply".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return filename.substr(dot);
}

// Bytes from the stream's position to its end; -1 if it cannot be searched.
long long bytes_left(std::istream& stream) {
  const std::streampos start = stream.tellg();
  if (start < 0) return -1;
  stream.seekg(0, std::ios::end);
  const std::streampos end = stream.tellg();
  // Seeking to the end may have set an error flag, and seekg does nothing on a failed stream. The
  // flags are therefore cleared before the position is restored, so that a reader starts where the
  // caller left the stream.
  stream.clear();
  stream.seekg(start);
  return end < 0 ? -1 : (long long)(end - start);
}

}  // namespace

OpenMeshLogSilencer::OpenMeshLogSilencer(bool log, bool err, bool out)
    : log_enabled_(omlog().is_enabled()),
      err_enabled_(omerr().is_enabled()),
      out_enabled_(omout().is_enabled()) {
  // The previous states were saved in the initialisers above, before anything is switched off
  // here.
  if (log) omlog().disable();
  if (out) omout().disable();
  if (err) omerr().disable();
}

OpenMeshLogSilencer::~OpenMeshLogSilencer() {
  // Only streams that were enabled at construction are switched on again. A nested silencer finds
  // them disabled and leaves them so, and the outer one restores them.
  if (log_enabled_) omlog().enable();
  if (err_enabled_) omerr().enable();
  if (out_enabled_) omout().enable();
}

MeshReadReport TriMesh::read(const std::string& filename) {
  const std::string failure = format("TriMesh::read: failed to read mesh '%s'", filename);
  std::error_code error;
  // The error code overload reports a failed query through its result instead of throwing, so the
  // caller gets an IOError here as for other failures.
  const std::filesystem::file_status status = std::filesystem::status(filename, error);
  if (!std::filesystem::exists(status)) {
    clear();
    throw IOError(failure);
  }
  std::ifstream stream;
  // Directories and other special files are not opened, so they end in the "not a readable file"
  // error below.
  if (std::filesystem::is_regular_file(status)) stream.open(filename, std::ios::binary);
  if (!stream.is_open()) {
    clear();
    throw IOError(failure + ": not a readable file");
  }
  return read_stream(stream, lower(extension(filename)), failure);
}

MeshReadReport TriMesh::read(std::istream& stream, const std::string& ext) {
  return read_stream(stream, lower(ext), format("TriMesh::read: failed to read mesh from stream, type '%s'", ext));
}

MeshReadReport TriMesh::read_stream(std::istream& stream, const std::string& ext, const std::string& failure) {
  using namespace mesh_detail;
  OpenMeshLogSilencer silencer(true, true, true);
  // The old contents go before parsing starts, so a failed read leaves an empty mesh and not the
  // previous one.
  clear();
  MeshBuilder builder(*this);
  std::string detail;
  try {
    // A size of -1 tells the readers that the length is unknown, as for a stream that cannot seek.
    const long long size = bytes_left(stream);
    if (ext == ".stl") {
      read_stl(stream, size, builder);
    } else if (ext == ".off") {
      read_off(stream, size, builder);
    } else if (ext == ".obj") {
      read_obj(stream, builder);
    } else if (ext == ".ply") {
      read_ply(stream, size, builder);
    } else if (ext == ".om") {
      read_om(stream, size, builder);
    } else {
      // An unknown extension has no detail to add, so the final message is the plain failure text.
      fail("");
    }
    builder.finish();
    if (!n_faces()) fail("the file holds no faces");
  } catch (const MeshFileError& e) {
    detail = e.what();
  } catch (const std::bad_alloc&) {
    // Running out of memory, or asking a container for an impossible size as below, is reported as
    // a failed read and takes the same clean-up path.
    detail = "not enough memory";
  } catch (const std::length_error&) {
    detail = "not enough memory";
  }
  // Both tests are needed: a reader may fail after adding some faces, and a failure without detail
  // text shows only through the missing faces.
  if (!n_faces() || !detail.empty()) {
    clear();
    throw IOError(detail.empty() ? failure : failure + ": " + detail);
  }

  // Attributes the mesh asks for but the file did not give get defined values.
  const Color white(255, 255, 255, 255);
  if (has_vertex_colors())
    for (int i = 0; i < int(n_vertices()); i++) set_color(VertexHandle(i), white);
  // Face colours supplied through the builder are kept; white is only the fallback.
  if (has_face_colors() && !builder.has_face_colors())
    for (int i = 0; i < int(n_faces()); i++) set_color(FaceHandle(i), white);
  // Texture coordinates belong to halfedges, so each corner of a face gets its own. Infinity
  // cannot be confused with a real coordinate.
  if (has_halfedge_texcoords2D()) {
    const double inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < int(n_halfedges()); i++) set_texcoord2D(HalfedgeHandle(i), TexCoord2D(inf, inf));
  }
  // Normals depend on the finished positions and faces, so they are computed last.
  refresh_normals();
  return builder.report();
}

Options TriMesh::write_options(const std::string& ext, bool normals) const {
  Options options;
  // The extension must arrive in lower case with its dot. A ".ply" mesh with vertex colours,
  // written without normals, gets Binary and VertexColor.
  if (ext == ".ply" || ext == ".stl") options += Options::Binary;
  if (has_vertex_colors() && n_vertices()) options += Options::VertexColor;
  if (normals && has_vertex_normals()) options += Options::VertexNormal;
  // Face colours are left out for STL, and an empty mesh asks for no colours at all.
  if (ext != ".stl" && has_face_colors() && n_faces()) options += Options::FaceColor;
  return options;
}

void TriMesh::write_file(const std::string& filename, bool normals) const {
  const Options options = write_options(lower(extension(filename)), normals);
  OpenMesh::IO::ExporterT<TriMesh> exporter(*this);
  // The IO manager picks the writer from the file name and signals failure by returning false,
  // which becomes an exception here.
  if (!OpenMesh::IO::IOManager().write(filename, exporter, options))
    throw IOError(format("TriMesh::write: failed to write mesh to file '%s'", filename));
}

void TriMesh::write(const std::string& filename) const { write_file(filename, false); }

void TriMesh::write_with_normals(const std::string& filename) const { write_file(filename, true); }

void TriMesh::write(std::ostream& stream, const std::string& ext) const {
  OpenMeshLogSilencer silencer(true, true, true);
  // A stream has no file name, so the extension alone selects the writer and the options. Normals
  // are not written on this path.
  const std::string lower_ext = lower(ext);
  OpenMesh::IO::ExporterT<TriMesh> exporter(*this);
  if (!OpenMesh::IO::IOManager().write(stream, lower_ext, exporter, write_options(lower_ext, false)))
    throw IOError("TriMesh::write: failed to write mesh to stream");
}

}  // namespace geode
