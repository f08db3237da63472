/*
 * Turns the generator's plans into location files and writes pixel buffers as uncompressed DDS
 * pictures. A location plan is walked node by node, its hotspots and animations converted to the
 * content library's records, and the whole text is built in memory before a file is opened. Both
 * writers report failure through their return value and keep no state between calls.
 */
#include "WorldFiles.h"

#include <fstream>

#include "base/Utf8Path.h"
#include "content/LocationWriter.h"
#include "media/DdsFormat.h"

namespace world {

namespace {

velmora::HotspotRecord Record(const HotspotPlan& h) {
  velmora::HotspotRecord r;
  r.PassSound = h.passSound, r.FailSound = h.failSound, r.PassFile = h.passFile;
  r.PassNode = h.passNode, r.PassView = h.passView;
  r.FailFile = h.failFile, r.FailNode = h.failNode, r.FailView = h.failView;
  // The casts wrap negative numbers (-1 becomes 4294967295), so a plan's edges must be 0 or more.
  r.Left = static_cast<uint32_t>(h.left), r.Top = static_cast<uint32_t>(h.top);
  r.Bottom = static_cast<uint32_t>(h.bottom), r.Right = static_cast<uint32_t>(h.right);
  r.Cursor = h.cursor, r.PassDelay = h.passDelay, r.FailDelay = h.failDelay;
  return r;
}

velmora::AnimationRecord Record(const AnimationPlan& a) {
  velmora::AnimationRecord r;
  r.Frames = a.frames;
  r.Left = static_cast<uint32_t>(a.left), r.Top = static_cast<uint32_t>(a.top);
  r.Width = static_cast<uint32_t>(a.width), r.Height = static_cast<uint32_t>(a.height);
  r.Count = a.count, r.Columns = a.columns, r.Rate = a.rate, r.Loops = a.loops, r.Flag = a.flag, r.Value = a.value;
  return r;
}

}  // namespace

bool WriteLocationFile(const std::string& dir, const LocationPlan& plan) {
  velmora::LocationWriter writer({plan.fileName, plan.ambientSound});
  for (const NodePlan& n : plan.nodes) {
    writer.AddNode({n.panorama, n.id, static_cast<uint32_t>(n.type)});
    for (const HotspotPlan& h : n.hotspots) {
      writer.AddHotspot(Record(h));
      // A rule names no hotspot, so only call order ties it to the one just added.
      for (const FlagRule& r : h.rules) writer.AddRule(r);
    }
    for (const AnimationPlan& a : n.animations) writer.AddAnimation(Record(a));
  }
  std::string text;
  // Returning here leaves a file already on disk untouched.
  if (!writer.WriteToString(text)) return false;
  std::ofstream f(velmora::Utf8Path(dir + "/" + plan.fileName), std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}

bool WriteDds(const std::string& path, const velmora::PixelBuffer& px) {
  velmora::dds::Header header = velmora::dds::Argb32(px.Width(), px.Height());
  header.flags = velmora::dds::kPitchFlags;
  // Bytes in a row, four to a pixel: 1024 columns give 4096.
  header.pitch = px.Width() * 4;
  const std::vector<uint8_t> h = velmora::dds::Encode(header);
  std::ofstream f(velmora::Utf8Path(path), std::ios::binary);
  f.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
  // Going row by row keeps the file packed to that pitch, however the buffer spaces its rows.
  for (uint32_t y = 0; y < px.Height(); ++y)
    f.write(reinterpret_cast<const char*>(px.Row(y)), static_cast<std::streamsize>(px.Width()) * 4);
  return static_cast<bool>(f);
}

}  // namespace world
