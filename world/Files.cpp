/*
 * Turns a location plan into a text X file and a pixel buffer into a 32-bit DDS file. The location
 * is first built as a tree in memory, root to nodes, nodes to hotspots and animations, hotspots to
 * rules, then serialized to a string and written at once. Templates have to be registered before
 * any record can be made from them. The two writers share no state, and both report failure
 * through their bool result.
 */
#include "Files.h"

#include <fstream>

#include "content/LocationFile.h"
#include "media/DdsFormat.h"
#include "xformat/Utf8Path.h"
#include "xformat/XFile.h"

namespace world {

using velmora::XDWord;
using velmora::XString;

bool WriteLocationFile(const std::string& dir, const LocationPlan& plan) {
  velmora::XTemplateRegistry registry;
  // The prefix is the X file signature for version 3.3, text form, 32-bit floats. The lookups
  // below search what this call registered, so it has to succeed first.
  if (!registry.RegisterTemplates("xof 0303txt 0032\n" + velmora::LocationTemplatesText())) return false;
  const auto* location = registry.Find("LocationRecord");
  const auto* node = registry.Find("NodeRecord");
  const auto* hotspot = registry.Find("HotspotRecord");
  const auto* rule = registry.Find("FlagRuleRecord");
  const auto* animation = registry.Find("AnimationRecord");
  bool animated = false;  // a file without animations declares no template for them, as before
  auto root = velmora::MakeXData(*location, "", {XString(plan.fileName), XString(plan.ambientSound)});
  for (const NodePlan& n : plan.nodes) {
    velmora::XChild nodeChild;
    nodeChild.data = velmora::MakeXData(*node, "Node" + std::to_string(n.id),
                                        {XString(n.panorama), XDWord(n.id), XDWord(static_cast<uint32_t>(n.type))});
    for (const HotspotPlan& h : n.hotspots) {
      velmora::XChild hotChild;
      // Values are matched to the template by position, so their order matters: bottom comes
      // before right. A negative coordinate keeps its bit pattern through the cast, -1 becoming
      // 4294967295.
      hotChild.data = velmora::MakeXData(
          *hotspot, "",
          {XDWord(0), XString(h.passSound), XString(h.failSound), XString(h.passFile), XDWord(h.passNode),
           XDWord(h.passView), XString(h.failFile), XDWord(h.failNode), XDWord(h.failView),
           XDWord(static_cast<uint32_t>(h.left)), XDWord(static_cast<uint32_t>(h.top)),
           XDWord(static_cast<uint32_t>(h.bottom)), XDWord(static_cast<uint32_t>(h.right)), XDWord(h.cursor),
           XDWord(h.passDelay), XDWord(h.failDelay)});
      for (const FlagRule& r : h.rules) {
        velmora::XChild ruleChild;
        ruleChild.data = velmora::MakeXData(*rule, "", {XDWord(r.kind), XDWord(r.flag), XDWord(r.value)});
        hotChild.data->children.push_back(std::move(ruleChild));
      }
      nodeChild.data->children.push_back(std::move(hotChild));
    }
    for (const AnimationPlan& a : n.animations) {
      velmora::XChild child;
      child.data = velmora::MakeXData(
          *animation, "",
          {XString(a.frames), XDWord(static_cast<uint32_t>(a.left)), XDWord(static_cast<uint32_t>(a.top)),
           XDWord(static_cast<uint32_t>(a.width)), XDWord(static_cast<uint32_t>(a.height)), XDWord(a.count),
           XDWord(a.columns), XDWord(a.rate), XDWord(a.loops), XDWord(a.flag), XDWord(a.value)});
      nodeChild.data->children.push_back(std::move(child));
      animated = true;
    }
    root->children.push_back(std::move(nodeChild));
  }
  velmora::XTextWriter writer;
  // All templates go in ahead of the root object that uses them.
  for (const auto* t : {location, node, hotspot, rule}) writer.AddTemplate(*t);
  if (animated) writer.AddTemplate(*animation);
  writer.AddObject(*root);
  std::string text;
  if (!writer.WriteToString(text)) return false;
  // Opening truncates an old file, so it waits until serialization has succeeded. Binary mode
  // keeps line ends as the writer made them.
  std::ofstream f(velmora::Utf8Path(dir + "/" + plan.fileName), std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}

bool WriteDds(const std::string& path, const velmora::PixelBuffer& px) {
  velmora::dds::Header header = velmora::dds::Argb32(px.Width(), px.Height());
  header.flags = velmora::dds::kPitchFlags;
  // The pitch is in bytes, four per pixel: a 64-pixel row gives 256.
  header.pitch = px.Width() * 4;
  const std::vector<uint8_t> h = velmora::dds::Encode(header);
  std::ofstream f(velmora::Utf8Path(path), std::ios::binary);
  f.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
  // Going row by row drops any padding the buffer has between rows, which the pitch in the header
  // does not allow for.
  for (uint32_t y = 0; y < px.Height(); ++y)
    f.write(reinterpret_cast<const char*>(px.Row(y)), static_cast<std::streamsize>(px.Width()) * 4);
  return static_cast<bool>(f);
}

}  // namespace world
