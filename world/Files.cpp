#include "Files.h"

#include <fstream>

#include "content/LocationFile.h"
#include "platform/XFile.h"

namespace world {

using velmora::XDWord;
using velmora::XString;

bool WriteLocationFile(const std::string& dir, const LocationPlan& plan) {
  velmora::XTemplateRegistry registry;
  if (!registry.RegisterTemplates("xof 0303txt 0032\n" + velmora::LocationTemplatesText())) return false;
  const auto* location = registry.Find("LocationRecord");
  const auto* node = registry.Find("NodeRecord");
  const auto* hotspot = registry.Find("HotspotRecord");
  const auto* rule = registry.Find("FlagRuleRecord");
  auto root = velmora::MakeXData(*location, "", {XString(plan.fileName), XString(plan.ambientSound)});
  for (const NodePlan& n : plan.nodes) {
    velmora::XChild nodeChild;
    nodeChild.data =
        velmora::MakeXData(*node, "Node" + std::to_string(n.id), {XString(n.panorama), XDWord(n.id), XDWord(n.type)});
    for (const HotspotPlan& h : n.hotspots) {
      velmora::XChild hotChild;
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
    root->children.push_back(std::move(nodeChild));
  }
  velmora::XTextWriter writer;
  for (const auto* t : {location, node, hotspot, rule}) writer.AddTemplate(*t);
  writer.AddObject(*root);
  std::string text;
  if (!writer.WriteToString(text)) return false;
  std::ofstream f(dir + "/" + plan.fileName, std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}

bool WriteDds(const std::string& path, const velmora::PixelBuffer& px) {
  std::vector<uint8_t> h(128, 0);
  auto put = [&h](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  h[0] = 'D', h[1] = 'D', h[2] = 'S', h[3] = ' ';
  put(4, 124), put(8, 0x100F), put(12, px.Height()), put(16, px.Width()), put(20, px.Width() * 4), put(28, 1);
  put(76, 32), put(80, 0x41), put(88, 32), put(92, 0xFF0000), put(96, 0xFF00), put(100, 0xFF), put(104, 0xFF000000u);
  put(108, 0x1000);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(h.data()), 128);
  for (uint32_t y = 0; y < px.Height(); ++y)
    f.write(reinterpret_cast<const char*>(px.Row(y)), static_cast<std::streamsize>(px.Width() * 4));
  return static_cast<bool>(f);
}

}  // namespace world
