// Reading and converting a generated EAGLE board of 2,000 elements (through-
// hole and SMD parts joined by traces and vias, outline with a cut-out).
// Target: under 1 s for reading plus board geometry.
// Pouring one ground polygon around about 500 obstacles (pads, traces and
// vias of other signals, the outline, own pads with thermal spokes).
// Target: under 1 s per pour.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <string>

#include "geode/core/constants.h"
#include "geode/core/format.h"
#include "import/eagle_board_geometry.h"
#include "import/eagle_pour.h"

namespace {

std::string generated_board(int elements) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><eagle version=\"9.6.2\"><drawing><board><plain>"
      "<wire x1=\"0\" y1=\"0\" x2=\"260\" y2=\"0\" width=\"0.2\" layer=\"20\"/>"
      "<wire x1=\"260\" y1=\"0\" x2=\"260\" y2=\"210\" width=\"0.2\" layer=\"20\"/>"
      "<wire x1=\"260\" y1=\"210\" x2=\"0\" y2=\"210\" width=\"0.2\" layer=\"20\" curve=\"-20\"/>"
      "<wire x1=\"0\" y1=\"210\" x2=\"0\" y2=\"0\" width=\"0.2\" layer=\"20\"/>"
      "<hole x=\"3\" y=\"3\" drill=\"3.2\"/></plain>"
      "<libraries><library name=\"lib\"><packages>"
      "<package name=\"DIP\"><pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" shape=\"square\"/>"
      "<pad name=\"2\" x=\"2.54\" y=\"0\" drill=\"0.8\" shape=\"octagon\"/>"
      "<pad name=\"3\" x=\"0\" y=\"2.54\" drill=\"0.9\" shape=\"long\"/>"
      "<wire x1=\"-1\" y1=\"-1\" x2=\"3.5\" y2=\"-1\" width=\"0.2\" layer=\"21\"/></package>"
      "<package name=\"0805\"><smd name=\"1\" x=\"-0.95\" y=\"0\" dx=\"1.3\" dy=\"1.5\" layer=\"1\" roundness=\"20\"/>"
      "<smd name=\"2\" x=\"0.95\" y=\"0\" dx=\"1.3\" dy=\"1.5\" layer=\"1\"/></package>"
      "</packages></library></libraries><elements>";
  const int columns = 50;
  const auto position = [&](int i) { return geode::Vec2(5 + 5 * (i % columns), 5 + 5 * (i / columns)); };
  for (int i = 0; i < elements; ++i) {
    const geode::Vec2 p = position(i);
    xml += geode::format("<element name=\"E%d\" library=\"lib\" package=\"%s\" x=\"%g\" y=\"%g\" rot=\"%sR%d\"/>", i,
                         i % 2 ? "0805" : "DIP", p.x, p.y, i % 7 == 0 ? "M" : "", 90 * (i % 4));
  }
  xml += "</elements><signals>";
  for (int i = 0; i + 1 < elements; i += 2) {
    const geode::Vec2 a = position(i), b = position(i + 1);
    xml += geode::format(
        "<signal name=\"N%d\"><contactref element=\"E%d\" pad=\"1\"/><contactref element=\"E%d\" pad=\"2\"/>"
        "<wire x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" width=\"0.3\" layer=\"%d\"/>"
        "<wire x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" width=\"0.3\" layer=\"1\" curve=\"45\"/>"
        "<via x=\"%g\" y=\"%g\" drill=\"0.4\" extent=\"1-16\"/></signal>",
        i, i, i + 1, a.x, a.y, b.x, b.y, i % 4 ? 1 : 16, b.x, b.y, b.x + 1.5, b.y + 1.5, b.x + 1.5, b.y + 1.5);
  }
  return xml + "</signals></board></drawing></eagle>";
}

void BM_EagleBoard2000Elements(benchmark::State& state) {
  const std::string xml = generated_board(2000);
  for (auto _ : state) {
    const auto drawing = geode::new_<qvd::eagle::Drawing>(xml.data(), xml.size());
    const qvd::eagle::BoardGeometry geometry = qvd::eagle::board_geometry(drawing->board);
    benchmark::DoNotOptimize(geometry.top_copper.total_size());
    state.counters["top contours"] = geometry.top_copper.size();
  }
  state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_EagleBoard2000Elements)->Unit(benchmark::kMillisecond);

// A 100 x 80 mm board: a GND pour over it, a grid of two-pad parts whose
// first pads are GND (thermals) and second pads other nets, traces from each
// second pad with a via at their end.
std::string pour_board(int parts) {
  std::string xml =
      "<?xml version=\"1.0\"?><eagle><drawing><board><plain>"
      "<wire x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\" width=\"0.2\" layer=\"20\"/>"
      "<wire x1=\"100\" y1=\"0\" x2=\"100\" y2=\"80\" width=\"0.2\" layer=\"20\"/>"
      "<wire x1=\"100\" y1=\"80\" x2=\"0\" y2=\"80\" width=\"0.2\" layer=\"20\"/>"
      "<wire x1=\"0\" y1=\"80\" x2=\"0\" y2=\"0\" width=\"0.2\" layer=\"20\"/></plain>"
      "<libraries><library name=\"lib\"><packages><package name=\"R\">"
      "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/><pad name=\"2\" x=\"2.54\" y=\"0\" drill=\"0.8\" "
      "shape=\"octagon\"/></package></packages></library></libraries><elements>";
  const int columns = 15;
  const auto position = [&](int i) { return geode::Vec2(4 + 6.4 * (i % columns), 4 + 6.8 * (i / columns)); };
  for (int i = 0; i < parts; ++i) {
    const geode::Vec2 p = position(i);
    xml += geode::format("<element name=\"E%d\" library=\"lib\" package=\"R\" x=\"%g\" y=\"%g\"/>", i, p.x, p.y);
  }
  xml += "</elements><signals><signal name=\"GND\"><polygon width=\"0.3\" layer=\"1\" rank=\"1\" isolate=\"0.3\">"
         "<vertex x=\"0.5\" y=\"0.5\"/><vertex x=\"99.5\" y=\"0.5\"/><vertex x=\"99.5\" y=\"79.5\"/>"
         "<vertex x=\"0.5\" y=\"79.5\"/></polygon>";
  for (int i = 0; i < parts; ++i) xml += geode::format("<contactref element=\"E%d\" pad=\"1\"/>", i);
  xml += "</signal>";
  for (int i = 0; i < parts; ++i) {
    const geode::Vec2 p = position(i);
    xml += geode::format(
        "<signal name=\"N%d\"><contactref element=\"E%d\" pad=\"2\"/>"
        "<wire x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" width=\"0.25\" layer=\"1\" curve=\"%d\"/>"
        "<via x=\"%g\" y=\"%g\" drill=\"0.4\"/></signal>",
        i, i, p.x + 2.54, p.y, p.x + 2.54, p.y + 3.4, i % 3 ? 0 : 40, p.x + 2.54, p.y + 3.4);
  }
  return xml + "</signals></board></drawing></eagle>";
}

void BM_EaglePour500Obstacles(benchmark::State& state) {
  // 160 parts: 160 foreign pads, 160 traces, 160 vias, 4 outline wires, 160 own pads.
  const std::string xml = pour_board(160);
  const auto drawing = geode::new_<qvd::eagle::Drawing>(xml.data(), xml.size());
  const qvd::eagle::Board& board = drawing->board;
  const qvd::eagle::Signal& ground = board.signal_list.at(0);
  for (auto _ : state) {
    qvd::eagle::CopperSide copper(board, qvd::eagle::kTopSide);
    qvd::eagle::pour_polygon(copper, ground.name, qvd::eagle::Placement(), ground.polygons.at(0));
    state.counters["contours"] = copper.copper.size();
  }
  qvd::eagle::PourContext context(board, ground.polygons.at(0), ground.name, false);
  qvd::eagle::pour_obstacles(board, context);
  state.counters["obstacles"] = context.obstacles.size();
  state.counters["spokes"] = context.spokes.size();
}
BENCHMARK(BM_EaglePour500Obstacles)->Unit(benchmark::kMillisecond);

// A panel of copies of a small board, five to a row, each with its own
// signals, outline and two pours (GND on top, VCC on the bottom) over a grid
// of two-pad parts joined by traces and vias, as CAD tools panelise a board.
// The board holds its eight rows of parts and their vias, so that copies
// do not reach into each other and the panel is 25 times the board's work.
std::string pour_panel(int copies) {
  std::string xml =
      "<?xml version=\"1.0\"?><eagle><drawing><board><plain>";
  const double w = 40, h = 56;
  for (int k = 0; k < copies; ++k) {
    const double x0 = 45 * (k % 5), y0 = 61 * (k / 5);
    xml += geode::format(
        "<wire x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" width=\"0.2\" layer=\"20\"/>"
        "<wire x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" width=\"0.2\" layer=\"20\"/>"
        "<wire x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" width=\"0.2\" layer=\"20\"/>"
        "<wire x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" width=\"0.2\" layer=\"20\"/>",
        x0, y0, x0 + w, y0, x0 + w, y0, x0 + w, y0 + h, x0 + w, y0 + h, x0, y0 + h, x0, y0 + h, x0, y0);
  }
  xml += "</plain><libraries><library name=\"lib\"><packages><package name=\"R\">"
         "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/><pad name=\"2\" x=\"2.54\" y=\"0\" drill=\"0.8\" "
         "shape=\"octagon\"/></package></packages></library></libraries><elements>";
  const int parts = 48;
  const auto position = [&](int k, int i) {
    return geode::Vec2(45 * (k % 5) + 4 + 6.4 * (i % 6), 61 * (k / 5) + 4 + 6.8 * (i / 6));
  };
  for (int k = 0; k < copies; ++k)
    for (int i = 0; i < parts; ++i) {
      const geode::Vec2 p = position(k, i);
      xml += geode::format("<element name=\"E%d_%d\" library=\"lib\" package=\"R\" x=\"%g\" y=\"%g\"/>", k, i, p.x,
                           p.y);
    }
  xml += "</elements><signals>";
  for (int k = 0; k < copies; ++k) {
    const double x0 = 45 * (k % 5), y0 = 61 * (k / 5);
    for (const char* net : {"GND", "VCC"}) {
      const bool top = net[0] == 'G';
      xml += geode::format(
          "<signal name=\"%s_%d\"><polygon width=\"0.3\" layer=\"%d\" rank=\"1\" isolate=\"0.3\">"
          "<vertex x=\"%g\" y=\"%g\"/><vertex x=\"%g\" y=\"%g\"/><vertex x=\"%g\" y=\"%g\"/>"
          "<vertex x=\"%g\" y=\"%g\"/></polygon>",
          net, k, top ? 1 : 16, x0 + 0.5, y0 + 0.5, x0 + w - 0.5, y0 + 0.5, x0 + w - 0.5, y0 + h - 0.5, x0 + 0.5,
          y0 + h - 0.5);
      for (int i = top ? 0 : 1; i < parts; i += 2)
        xml += geode::format("<contactref element=\"E%d_%d\" pad=\"1\"/>", k, i);
      xml += "</signal>";
    }
    for (int i = 0; i < parts; ++i) {
      const geode::Vec2 p = position(k, i);
      xml += geode::format(
          "<signal name=\"N%d_%d\"><contactref element=\"E%d_%d\" pad=\"2\"/>"
          "<wire x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" width=\"0.25\" layer=\"%d\" curve=\"%d\"/>"
          "<via x=\"%g\" y=\"%g\" drill=\"0.4\"/></signal>",
          k, i, k, i, p.x + 2.54, p.y, p.x + 2.54, p.y + 3.4, i % 2 ? 16 : 1, i % 3 ? 0 : 40, p.x + 2.54,
          p.y + 3.4);
    }
  }
  return xml + "</signals></board></drawing></eagle>";
}

// The board geometry (pours included) of one board and of a panel of 25
// copies of it. Target: the panel under 25 times the single board.
void BM_EaglePourPanel(benchmark::State& state) {
  const std::string xml = pour_panel(int(state.range(0)));
  const auto drawing = geode::new_<qvd::eagle::Drawing>(xml.data(), xml.size());
  for (auto _ : state) {
    const qvd::eagle::BoardGeometry geometry = qvd::eagle::board_geometry(drawing->board);
    state.counters["top_contours"] = geometry.top_copper.size();
    state.counters["bottom_contours"] = geometry.bottom_copper.size();
  }
  state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_EaglePourPanel)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond);

// A plain polygon traced with 100,000 vertices. Target: under 2 s.
void BM_EagleTracedPolygon100000Vertices(benchmark::State& state) {
  std::string xml = "<?xml version=\"1.0\"?><eagle><drawing><board><plain><polygon width=\"0.2\" layer=\"1\">";
  const int n = 100000;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * geode::pi * k / n, r = 20 * (1 + 0.1 * std::sin(37 * t));
    xml += geode::format("<vertex x=\"%.4f\" y=\"%.4f\"/>", r * std::cos(t), r * std::sin(t));
  }
  xml += "</polygon></plain></board></drawing></eagle>";
  for (auto _ : state) {
    const auto drawing = geode::new_<qvd::eagle::Drawing>(xml.data(), xml.size());
    const qvd::eagle::BoardGeometry geometry = qvd::eagle::board_geometry(drawing->board);
    state.counters["top_contours"] = geometry.top_copper.size();
  }
}
BENCHMARK(BM_EagleTracedPolygon100000Vertices)->Iterations(1)->Unit(benchmark::kSecond);

// Hostile plain polygons on the top copper, as files have been crafted:
// 0: 100,000 vertices zig-zagging 5 mm high, 0.0005 mm apart (thin teeth);
// 1: 100,000 vertices zig-zagging across a 50 mm band between points spread
//    along its bottom and top in different orders, every edge crossing
//    thousands of others;
// 2: 100,000 vertices zig-zagging across a 50 mm band nearly along one
//    slant, edges 0.0005 mm apart (slivers whose border bands all overlap);
// 3-6: 25, 50, 100 and 200 vertices on a 20 mm circle joined by curves of
//    +359.9 and -359.9 degrees in turn, width 0.1 (border bands of
//    near-full circles of about 3 m radius);
// 7: 200 vertices at random over 50 mm joined by curves of +359.9 or -359.9
//    degrees at random, width 0.1;
// 8: 100,000 vertices zig-zagging 5 mm high, 0.001 mm apart, width 0.1,
//    closed only by the edge from the last back to the first.
// Target: each under 2 s of processor time and 300 MB, or refused with a
// sentence (counter refused = 1, the sentence as the label). peak_MB is the
// process's peak so far: filter one case to read it for that case.
std::string hostile_polygon(int which) {
  std::string xml = geode::format(
      "<?xml version=\"1.0\"?><eagle><drawing><board><plain><polygon width=\"%g\" layer=\"1\">",
      which < 3 ? 0.2 : 0.1);
  const auto vertex = [&](double x, double y, double curve) {
    xml += curve != 0 ? geode::format("<vertex x=\"%.4f\" y=\"%.4f\" curve=\"%g\"/>", x, y, curve)
                      : geode::format("<vertex x=\"%.4f\" y=\"%.4f\"/>", x, y);
  };
  const int n = 100000;
  if (which == 0) {
    for (int k = 0; k < n; ++k) vertex(50.0 * k / n, k % 2 ? 0 : 5, 0);
    vertex(50, -5, 0);
    vertex(0, -5, 0);
  } else if (which == 1) {
    for (int k = 0; k < n; ++k) vertex(k % 2 ? 50.0 * (k * 7919LL % n) / n : 50.0 * k / n, k % 2 ? 50 : 0, 0);
  } else if (which == 2) {
    for (int k = 0; k < n; ++k) vertex(50.0 * k / n + (k % 2 ? 0.3 : 0), k % 2 ? 50 : 0, 0);
  } else if (which == 8) {
    for (int k = 0; k < n; ++k) vertex(0.001 * k, k % 2 ? 5 : 0, 0);
  } else if (which == 7) {
    unsigned long long state = 1;
    const auto random = [&state] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return double(state >> 11) * 0x1.0p-53;
    };
    for (int k = 0; k < 200; ++k) {
      const double x = 50 * random(), y = 50 * random();
      vertex(x, y, random() < 0.5 ? 359.9 : -359.9);
    }
  } else {
    const int m = 25 << (which - 3);
    for (int k = 0; k < m; ++k) {
      const double t = 2 * geode::pi * k / m;
      vertex(20 * std::cos(t), 20 * std::sin(t), k % 2 ? 359.9 : -359.9);
    }
  }
  return xml + "</polygon></plain></board></drawing></eagle>";
}

double cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

void BM_EagleHostilePolygons(benchmark::State& state) {
  const std::string xml = hostile_polygon(int(state.range(0)));
  for (auto _ : state) {
    const double start = cpu_seconds();
    const auto drawing = geode::new_<qvd::eagle::Drawing>(xml.data(), xml.size());
    try {
      const qvd::eagle::BoardGeometry geometry = qvd::eagle::board_geometry(drawing->board);
      state.counters["top_contours"] = geometry.top_copper.size();
      state.counters["refused"] = 0;
    } catch (const geode::ValueError& error) {
      state.counters["refused"] = 1;
      state.SetLabel(error.what());
    }
    state.counters["cpu_s"] = cpu_seconds() - start;
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = usage.ru_maxrss / 1024.0;
  }
}
BENCHMARK(BM_EagleHostilePolygons)->DenseRange(0, 8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
