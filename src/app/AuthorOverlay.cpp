/*
 * Paints an author's aids over a location: where each outlined hotspot leads, the current place,
 * and what the last reload found. A wanted reload waits in a flag until Update serves it, which
 * loads the file again at the same node and view and refills the findings. Draw then reads those
 * findings, and makes the hotspot labels anew only when the node entry changes. Without a device
 * there is no font and nothing is painted, though reloading still works.
 */
#include "app/AuthorOverlay.h"

#include <algorithm>
#include <cstdio>

#include "system/Screen.h"

namespace velmora {
namespace {

// With a file the result reads "a.X:5 @300"; with an empty file name it reads "node 5 @300".
std::string Target(const std::string& file, uint32_t node, uint32_t view) {
  return (file.empty() ? "node " + std::to_string(node) : file + ":" + std::to_string(node)) + " @" +
         std::to_string(view);
}

}  // namespace

AuthorOverlay::AuthorOverlay(RenderDevice* device, WorldCheck check) : device_(device), check_(std::move(check)) {
  if (device_ != nullptr) font_ = std::make_unique<Font>(device_);
}

std::optional<std::string> AuthorOverlay::Update(Location* location, uint32_t now) {
  // A request made too soon stays set, so a later Update serves it once the gap has passed. The
  // first reload has no earlier time to wait for.
  if (!reloadWanted_ || (lastReload_ && now - *lastReload_ < kReloadGap)) return std::nullopt;
  reloadWanted_ = false;
  lastReload_ = now;
  return location != nullptr ? Reload(*location) : std::nullopt;
}

std::optional<std::string> AuthorOverlay::Reload(Location& location) {
  const LocationFile* file = location.File();
  // The place is noted only while the file is readable. After a failed read the last good place is
  // still held, so the next reload returns there.
  if (file != nullptr && file->Header() != nullptr && file->CurrentNode() != nullptr && location.View()) {
    // The fraction is dropped (5800.7 gives 5800) and a negative position becomes 0, as converting
    // a negative float to an unsigned integer is undefined.
    const float position = location.View()->Position();
    reloadPlace_ = {location.FileName(), file->CurrentNode()->Record()->NodeID,
                    position >= 0.0f ? static_cast<uint32_t>(position) : 0};
  }
  if (reloadPlace_.file.empty()) return std::nullopt;
  const std::string name = reloadPlace_.file;
  location.Load(name.c_str(), reloadPlace_.node, reloadPlace_.view);
  // The new node entry may lie at the old one's address, so comparing pointers alone could keep
  // stale labels.
  labelledNode_ = nullptr;
  findings_.clear();
  // Read half way through an edit, the file says why here; F9 tries again once it is mended.
  const LocationFile* read = location.File();
  const bool unreadable = read == nullptr || read->Header() == nullptr;
  if (unreadable)
    findings_.push_back(name + ": cannot be read (" +
                        (read != nullptr && !read->ReadError().empty() ? read->ReadError() : "missing or unreadable") +
                        "); F9 reads it again");
  // Only findings that begin with this file's name and a colon are kept; with the colon compared
  // too, "a.X" does not take in those of "a.X2".
  if (check_)
    for (const std::string& f : check_())
      if (f.compare(0, name.size() + 1, name + ":") == 0) findings_.push_back(f);
  const size_t n = findings_.size();
  if (unreadable) return name + " cannot be read: mend it and press F9";
  return "Reloaded " + name + ": " +
         (n == 0 ? std::string("no findings") : std::to_string(n) + (n == 1 ? " finding" : " findings"));
}

// Labels keep the order of the node's hotspots, because DrawLabels looks them up by index. The
// second target is added only for a hotspot with rules.
void AuthorOverlay::LabelNode(const NodeEntry& node) {
  if (labelledNode_ == &node) return;
  labelledNode_ = &node;
  labels_.clear();
  for (const auto& h : node.Hotspots()) {
    const HotspotRecord& r = *h->Record();
    std::string label = "-> " + Target(r.PassFile, r.PassNode, r.PassView);
    if (!h->Rules().empty()) label += " / else " + Target(r.FailFile, r.FailNode, r.FailView);
    labels_.push_back(std::move(label));
  }
  labelLines_.resize(labels_.size());
}

void AuthorOverlay::Draw(Location& location, const MouseDevice* mouse) {
  const LocationFile* file = location.File();
  if (file == nullptr || file->Header() == nullptr || file->CurrentNode() == nullptr || location.View() == nullptr) {
    DrawFindings();  // why the file did not read, if F9 read it
    return;
  }
  LabelNode(*file->CurrentNode());
  if (!font_) return;
  DrawLabels(location.LastOutlined());
  DrawPlace(location, mouse);
  DrawFindings();
}

void AuthorOverlay::DrawLabels(const std::vector<Location::Outlined>& outlined) {
  for (const Location::Outlined& o : outlined) {
    // The negative test comes first, since the cast would turn -1 into a huge index.
    if (o.index < 0 || static_cast<size_t>(o.index) >= labels_.size()) continue;
    const std::string& l = labels_[static_cast<size_t>(o.index)];
    // Centred on the outline's point, then held on the screen: a label 100 wide at x = 20 would
    // start at -30 and starts at 0. The outer max makes a label wider than the screen start at the
    // left edge.
    const int32_t x =
        std::max(0, std::min(o.x - Font::Width(l) / 2, static_cast<int32_t>(screen::kWidth) - Font::Width(l)));
    Text(labelLines_[static_cast<size_t>(o.index)], l, x, o.y - glyphs::kCellHeight / 2, kColour & 0xFFFFFF);
  }
}

// Draw has already checked the file, its node and the view, which are used here without a test.
// The picture point reads -1,-1 unless the mouse is within the view's rows.
void AuthorOverlay::DrawPlace(const Location& location, const MouseDevice* mouse) {
  const PanoramaView* view = location.View();
  char line[160];
  int32_t px = -1, py = -1;
  if (mouse && mouse->Y() >= screen::kViewTop && mouse->Y() < screen::kViewBottom)
    view->ScreenToImage(mouse->X(), mouse->Y(), px, py);
  // snprintf returns the length it wanted, or a negative number on failure, so n is clamped before
  // use: 200 becomes 159 and -1 becomes 0.
  const int n =
      std::snprintf(line, sizeof line, "%s  node %u  view %d  picture %d,%d", location.FileName().c_str(),
                    location.File()->CurrentNode()->Record()->NodeID, static_cast<int>(view->Position()), px, py);
  Text(infoLine_, std::string_view(line, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))), 8,
       kLineTop, 0xFFFFFF);
}

// Needs font_ set, which both callers see to. The shadow goes down first, one pixel right and
// below, so that the ink covers it.
void AuthorOverlay::Text(Line& line, std::string_view t, int32_t x, int32_t y, uint32_t ink) {
  line.shadow.Set(*font_, t, 255, 0x000000);  // a shadow, for any picture behind
  line.ink.Set(*font_, t, 255, ink);
  line.shadow.Draw(*device_, x + 1, y + 1);
  line.ink.Draw(*device_, x, y);
}

void AuthorOverlay::DrawFindings() {
  if (!font_) return;
  // The findings from the last F9, above the bar: as many as fit in a third of the view.
  constexpr size_t kShown = 10;
  // Findings past the tenth are not drawn. An unreadable file's own message is added first, so it
  // is among those shown.
  const size_t shown = std::min(findings_.size(), kShown);
  if (findingLines_.size() < kShown) findingLines_.resize(kShown);
  for (size_t i = 0; i < shown; ++i) {
    const std::string& f = findings_[i];
    // The rows stack upwards from the bar with the first finding on top: of three, i = 0 sits
    // three rows up and i = 2 one row up.
    const int32_t y = screen::kBarTop - static_cast<int32_t>((shown - i) * (glyphs::kCellHeight + 2)) - 4;
    Text(findingLines_[i], std::string_view(f).substr(0, static_cast<size_t>(screen::kWidth) / glyphs::kCellWidth - 1),
         8, y, 0xFFB080);
  }
}

}  // namespace velmora
