#include "location/Location.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>

#include "content/AnimationLimits.h"
#include "graphics/Blend.h"
#include "puzzles/BoardLayouts.h"
#include "renderer/BlendKernels.h"
#include "system/Diagnostics.h"
#include "system/Files.h"
#include "system/Screen.h"

namespace velmora {

Location::Location(RenderDevice* device, GameFlags* flags, AudioBackend* audio)
    : device_(device), flags_(flags), audio_(audio) {
  fader_ = std::make_unique<ScreenFader>(device, screen::kWidth, screen::kHeight);
}

Location::~Location() {
  Clear();
  fader_.reset();
}

void Location::Clear() {
  // Borrowers first: the puzzle holds the view and the sounds.
  puzzle_.reset();
  animations_.clear();
  sounds_.reset();  // every sound of the old location stops, the ambient one too
  view_.reset();
  file_.reset();
}

void Location::Load(const char* fileName, uint32_t nodeId, uint32_t viewPosition) {
  // A saved game loaded while a click's move is still pending cancels that move.
  pending_.active = false;
  if (state_ == LocationState::Waiting) state_ = LocationState::Idle;
  LoadFile(fileName, nodeId, viewPosition);
}

void Location::LoadFile(const char* fileName, uint32_t nodeId, uint32_t viewPosition) {
  Clear();
  file_ = std::make_unique<LocationFile>();
  fileName_ = fileName ? fileName : "";
  sounds_ = std::make_unique<SoundSet>(audio_);
  if (NameStaysInFolderOrSay(fileName ? fileName : "", "location file")) file_->Load(fileName);
  if (file_->Header() == nullptr) ReportUnreadableOnce("location file", fileName ? fileName : "");
  GoToNode(nodeId, viewPosition);
  if (file_->CurrentNode() == nullptr && file_->Header() != nullptr)
    ReportUnreadableOnce("node", std::string(fileName) + " #" + std::to_string(nodeId));
  const LocationRecord* header = file_->Header();
  if (header != nullptr && !header->AmbientSound.empty() && NameStaysInFolderOrSay(header->AmbientSound, "sound"))
    sounds_->Play(header->AmbientSound.c_str(), -1);
}

void Location::SetProjection(Projection projection) {
  projection_ = projection;
  // Only perspective views use it; started once, it sleeps between frames.
  if (projection == Projection::Perspective && !warpHelper_) warpHelper_ = std::make_unique<Worker>();
  const NodeEntry* node = file_ ? file_->CurrentNode() : nullptr;
  if (view_ && node != nullptr) {
    view_->SetProjection(ProjectionFor(*node));
    view_->LendWarpHelper(warpHelper_.get());
  }
}

Projection Location::ProjectionFor(const NodeEntry& node) const {
  // Close-ups and puzzles stay flat: their boards are painted to line up with the puzzles' hit areas.
  return node.Record()->Type == static_cast<uint32_t>(NodeType::Panorama) ? projection_ : Projection::Flat;
}

void Location::GoToNode(uint32_t nodeId, uint32_t viewPosition) {
  if (!file_) return;
  puzzle_.reset();  // it borrows the view
  if (NodeEntry* node = file_->SelectNode(nodeId)) {
    stillSinceArrival_ = true;
    view_.reset();
    view_ = std::make_unique<PanoramaView>(device_, static_cast<float>(screen::kWidth),
                                           static_cast<float>(screen::kViewHeight), 0.0f,
                                           static_cast<float>(screen::kViewTop));
    const std::string& panorama = node->Record()->Panorama;
    if (NameStaysInFolderOrSay(panorama, "picture")) {
      // Decoded ahead when this node was a neighbour of the last one; otherwise (or not yet done) loaded now.
      std::optional<DecodedPicture> ready = prefetcher_->Take(panorama);
      if (ready ? !view_->AdoptImage(std::move(*ready)) : !view_->LoadImage(panorama.c_str()))
        ReportUnreadableOnce("picture", panorama);
    }
    view_->SetPosition(static_cast<float>(viewPosition));
    view_->SetProjection(ProjectionFor(*node));
    view_->LendWarpHelper(warpHelper_.get());
    LoadAnimations(*node);
    PrefetchNeighbours(*node);
  }
  if (NodeEntry* current = file_->CurrentNode()) {
    PanoramaView* view = view_.get();
    ScreenToPicture toPicture;
    if (view != nullptr)
      toPicture = [view](int32_t x, int32_t y) {
        PicturePoint p;
        view->ScreenToImage(x, y, p.x, p.y);
        return p;
      };
    puzzle_ = CreatePuzzle(current->Record()->Type, device_, std::move(toPicture), sounds_.get(), flags_);
    if (puzzle_) puzzle_->Load(now_);
  }
}

void Location::LoadAnimations(const NodeEntry& node) {
  animations_.clear();
  arrivalPending_ = true;
  PixelBuffer* picture = view_ ? view_->PicturePixels() : nullptr;
  if (picture == nullptr) return;
  // Each frames picture is decoded once however many animations name it, and the node's together stay within its
  // budget: one that would pass it is refused from its header, never decoded.
  struct Frames {
    std::shared_ptr<const SurfaceImage> image;  // null: unreadable or refused
    uint64_t bytes = 0;
    std::string refusal;
  };
  std::map<std::string, Frames> pictures;
  uint64_t held = 0;
  const std::string where = (file_->Header() ? file_->Header()->FileName : std::string()) + ": node " +
                            std::to_string(node.Record()->NodeID) + ": animation ";
  int index = 0;
  for (const AnimationRecord* r : node.Animations()) {
    // What the checker names is skipped here, so a faulty animation never paints outside its place.
    const std::string aw = where + std::to_string(++index) + ": ";
    std::vector<std::string> problems = AnimationFieldProblems(*r);
    if (uint64_t{r->Left} + r->Width > picture->Width() || uint64_t{r->Top} + r->Height > picture->Height())
      problems.push_back("its rectangle leaves the " + std::to_string(picture->Width()) + " x " +
                         std::to_string(picture->Height()) + " picture");
    if (!problems.empty()) {
      std::string why = aw + problems[0];
      for (size_t i = 1; i < problems.size(); ++i) why += "; " + problems[i];
      ReportRefusedOnce("animation", r->Frames, why);
      continue;
    }
    if (!NameStaysInFolderOrSay(r->Frames, "animation")) continue;
    auto [it, fresh] = pictures.try_emplace(r->Frames);
    Frames& f = it->second;
    if (fresh) {
      std::vector<uint8_t> bytes;
      ImageInfo info;
      if (ReadWholeFile(r->Frames.c_str(), bytes) && GetImageInfoFromMemory(bytes, info)) {
        f.bytes = DecodedFramesBytes(info.width, info.height);
        if (held + f.bytes > kAnimationFramesBudget) {
          f.refusal = FramesPastBudget(r->Frames, f.bytes, held);
        } else {
          DecodedPicture decoded{info, {}};
          std::string why;
          auto image = std::make_shared<SurfaceImage>(device_);
          if (LoadPictureFromMemory(bytes, decoded.info, decoded.pixels, &why) && image->Adopt(std::move(decoded))) {
            f.image = std::move(image);
            held += f.bytes;
          } else if (!why.empty()) {
            ReportRefusedOnce("picture", r->Frames, why);
          }
        }
      }
    }
    if (!f.refusal.empty()) {
      ReportRefusedOnce("animation", r->Frames, aw + f.refusal);
      continue;
    }
    if (!f.image || uint64_t{f.image->Width()} < uint64_t{r->Columns} * r->Width ||
        uint64_t{f.image->Height()} < AnimationFrameRows(*r) * r->Height) {
      ReportUnreadableOnce("animation", r->Frames);
      continue;
    }
    auto a = std::make_unique<Animation>();
    a->record = r;
    a->frames = f.image;
    a->background = PixelBuffer(r->Width, r->Height);
    for (uint32_t y = 0; y < r->Height; ++y)
      std::memcpy(a->background.Row(y), picture->Row(r->Top + y) + r->Left, size_t{r->Width} * 4);
    animations_.push_back(std::move(a));
  }
}

void Location::Animate() {
  PixelBuffer* picture = view_ ? view_->PicturePixels() : nullptr;
  if (picture == nullptr || animations_.empty()) return;
  if (arrivalPending_) {  // the first frame drawn at the node shows each animation's first frame
    arrivalPending_ = false;
    arrival_ = now_;
  }
  for (const auto& a : animations_) {
    const AnimationRecord& r = *a->record;
    const GameFlag* flag = r.Flag != 0 && flags_ ? flags_->Find(r.Flag) : nullptr;
    int32_t frame = -1;
    if (r.Flag == 0 || (flag != nullptr && flag->value == r.Value)) {
      const uint64_t step = uint64_t{now_ - arrival_} * r.Rate / 1000;
      frame = static_cast<int32_t>(r.Loops != 0 ? step % r.Count : std::min<uint64_t>(step, r.Count - 1));
    }
    // Out of sight it waits: painted once it comes into view.
    if (frame == a->shown ||
        !view_->ShowsColumns(static_cast<int32_t>(r.Left), static_cast<int32_t>(r.Left + r.Width) - 1))
      continue;
    a->shown = frame;
    const PixelBuffer& frames = a->frames->GetSurface()->Pixels();
    const uint32_t fx = frame < 0 ? 0 : static_cast<uint32_t>(frame) % r.Columns * r.Width;
    const uint32_t fy = frame < 0 ? 0 : static_cast<uint32_t>(frame) / r.Columns * r.Height;
    for (uint32_t y = 0; y < r.Height; ++y) {
      // The frame over the picture as it came, by the frame's alpha (or the picture alone while the flag says no).
      uint32_t* out = picture->Row(r.Top + y) + r.Left;
      std::memcpy(out, a->background.Row(y), size_t{r.Width} * 4);
      if (frame >= 0) blend::OverSpan(out, frames.Row(fy + y) + fx, static_cast<int>(r.Width));
    }
    view_->PictureChanged(static_cast<int32_t>(r.Left), static_cast<int32_t>(r.Top),
                          static_cast<int32_t>(r.Left + r.Width) - 1, static_cast<int32_t>(r.Top + r.Height) - 1);
  }
}

void Location::PrefetchNeighbours(const NodeEntry& node) {
  std::vector<std::string> wanted;
  auto want = [&](const std::string& file, uint32_t target) {
    if (!file.empty()) return;  // another file: its fade hides the load
    const NodeEntry* next = file_->FindNode(target);
    if (next == nullptr || next == &node) return;
    const std::string& picture = next->Record()->Panorama;
    if (picture != node.Record()->Panorama && std::find(wanted.begin(), wanted.end(), picture) == wanted.end())
      wanted.push_back(picture);
  };
  for (const auto& hotspot : node.Hotspots()) want(hotspot->Record()->PassFile, hotspot->Record()->PassNode);
  for (const auto& hotspot : node.Hotspots()) want(hotspot->Record()->FailFile, hotspot->Record()->FailNode);
  prefetcher_->Want(wanted);
}

void Location::Update(uint32_t now) {
  now_ = now;
  if (sounds_) sounds_->HandleEvents();
  Animate();
  // Outlines go over everything the location draws: painted by the view as it draws its rows, or after a puzzle.
  const bool outline = outlineWanted_ && PrepareOutlines();
  outlineWanted_ = false;
  if (view_) view_->Draw(outline && !puzzle_ ? &outlineOverlay_ : nullptr);
  if (outline) MakeOutlines();  // already, unless a puzzle draws over the view
  switch (state_) {
    case LocationState::Idle:
      if (puzzle_) {
        if (const std::optional<PuzzleExit> exit = puzzle_->GetExitLink()) {
          GoToNode(exit->node, exit->view);  // destroys the puzzle
          outlined_.clear();
          outlineKey_ = {};
        } else {
          puzzle_->Draw(now_);
          if (outline) outlines_.Draw(device_->BackBuffer().Pixels(), outlineColour_);  // over its pieces
        }
      }
      if (outline && !outlined_.empty()) DrawOutlineCursors();
      break;
    case LocationState::Fading: FadeStep(); break;
    case LocationState::Waiting:
      if (now_ - waitStart_ > waitLength_) {
        state_ = LocationState::Idle;
        Act();
      }
      break;
  }
}

void Location::Select(MouseDevice& mouse, int32_t cursor) {
  if (mouse.CursorId() != cursor) mouse.SetCursor(cursor);
}

void Location::OnMouse(MouseDevice& mouse, uint32_t now) {
  now_ = now;
  if (state_ != LocationState::Idle || !file_) return;
  NodeEntry* node = file_->CurrentNode();
  if (node == nullptr) return;
  const bool panorama = node->Record()->Type == static_cast<uint32_t>(NodeType::Panorama);
  if (heldTurn_ != 0 && panorama) {
    Select(mouse, heldTurn_ < 0 ? CursorLeft : CursorRight);
    if (view_) view_->Turn(view_->Position(), view_->Position(), 6000, heldTurn_ < 0 ? 0 : 1, now_);
    return;
  }
  if (heldTurnEnded_) {
    heldTurnEnded_ = false;
    Select(mouse, CursorNeutral);
    if (view_ && view_->IsTurning()) view_->StopTurn();
  }
  if (!panorama) {
    HandleHotspots(mouse);
    if (puzzle_) puzzle_->Update(mouse, now_);
    return;
  }
  const uint32_t x = static_cast<uint32_t>(mouse.X());
  if (leftEdge_ < x && x < rightEdge_) {
    HandleHotspots(mouse);
    return;
  }
  const int32_t y = mouse.Y();
  if (y < screen::kViewTop || y > screen::kViewBottom) return;  // outside the band a running turn freezes
  const bool left = x <= leftEdge_;
  Select(mouse, left ? CursorLeft : CursorRight);
  // Arriving with the pointer at an edge (a click in a corner of a close-up's way back) shows the arrow but waits
  // for the player to move before turning: a view that turns away on arrival looks like a fault.
  if (mouse.HasMoved()) stillSinceArrival_ = false;
  if (stillSinceArrival_) return;
  if (view_) view_->Turn(view_->Position(), view_->Position(), 6000, left ? 0 : 1, now_);
}

void Location::HoldTurn(int direction) {
  if (direction == heldTurn_) return;
  if (heldTurn_ != 0) heldTurnEnded_ = true;
  heldTurn_ = direction;
  if (view_ && view_->IsTurning()) view_->StopTurn();  // a turn the other way starts afresh
}

std::vector<Location::KeyTarget> Location::KeyTargets() const {
  std::vector<KeyTarget> targets;
  const NodeEntry* node = file_ ? file_->CurrentNode() : nullptr;
  if (node == nullptr || !view_ || state_ != LocationState::Idle) return targets;
  const uint32_t type = node->Record()->Type;
  const bool panorama = type == static_cast<uint32_t>(NodeType::Panorama);
  const size_t hotspots = node->Hotspots().size();
  const layout::Board board = layout::BoardOf(type);
  // What a click at a screen point reaches: the first hotspot holding its picture point (hotspots hear clicks
  // first), else the first piece of the node's board; -1 for nothing.
  auto reached = [&](int32_t x, int32_t y) {
    int32_t px = 0, py = 0;
    view_->ScreenToImage(x, y, px, py);
    const uint32_t ux = static_cast<uint32_t>(px), uy = static_cast<uint32_t>(py);
    for (size_t i = 0; i < hotspots; ++i) {
      const HotspotRecord& r = *node->Hotspots()[i]->Record();
      if (r.Left <= ux && ux <= r.Right && r.Top <= uy && uy <= r.Bottom) return static_cast<int>(i);
    }
    if (puzzle_)
      for (int k = 0; k < board.count; ++k) {
        const layout::Box& b = board.pieces[k].hit;
        if (b.left <= px && px <= b.right && b.top <= py && py <= b.bottom) return static_cast<int>(hotspots) + k;
      }
    return -1;
  };
  // A grid of points over what can be clicked: below the menu row, above the bar, clear of the turning edges.
  constexpr int32_t kStep = 8;
  const int32_t firstX = panorama ? static_cast<int32_t>(leftEdge_) + 1 : 0;
  const int32_t lastX = panorama ? static_cast<int32_t>(rightEdge_) - 1 : screen::kWidth - 1;
  const size_t kinds = hotspots + static_cast<size_t>(board.count);
  std::vector<int64_t> sumX(kinds), sumY(kinds), count(kinds);
  auto each = [&](auto&& visit) {
    for (int32_t y = screen::kMenuButtonSize + kStep / 2; y < screen::kBarTop; y += kStep)
      for (int32_t x = firstX + kStep / 2; x <= lastX; x += kStep)
        if (const int k = reached(x, y); k >= 0) visit(static_cast<size_t>(k), x, y);
  };
  each([&](size_t k, int32_t x, int32_t y) { sumX[k] += x, sumY[k] += y, ++count[k]; });
  // Each one's point: the grid point nearest the middle of where it is reached, so a click there reaches it.
  std::vector<int64_t> best(kinds, INT64_MAX);
  targets.resize(kinds);
  each([&](size_t k, int32_t x, int32_t y) {
    const int64_t dx = x * count[k] - sumX[k], dy = y * count[k] - sumY[k], d = dx * dx + dy * dy;
    if (d < best[k]) best[k] = d, targets[k].x = x, targets[k].y = y;
  });
  for (size_t k = 0; k < kinds; ++k)
    targets[k].cursor = k < hotspots ? static_cast<int32_t>(node->Hotspots()[k]->Record()->Cursor) : CursorNeutral;
  std::vector<KeyTarget> seen;
  std::ptrdiff_t hotspotsSeen = 0;
  for (size_t k = 0; k < kinds; ++k)
    if (count[k] > 0) {
      seen.push_back(targets[k]);
      hotspotsSeen += k < hotspots ? 1 : 0;
    }
  std::stable_sort(seen.begin(), seen.begin() + hotspotsSeen,
                   [](const KeyTarget& a, const KeyTarget& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return seen;
}

bool Location::PrepareOutlines() {
  const NodeEntry* node = file_ ? file_->CurrentNode() : nullptr;
  // Not while the view turns: they would be made again every frame, and they show where to click, which one does
  // at rest.
  if (node == nullptr || !view_ || view_->IsTurning() || state_ != LocationState::Idle || device_ == nullptr) {
    outlined_.clear();
    outlineKey_ = {};  // made again when the view shows once more
    return false;
  }
  const OutlineKey key{node, view_->Position(), view_->DrawsInPerspective(), puzzle_ != nullptr};
  if (!(key == outlineKey_)) {
    outlineKey_ = key;
    outlinesStale_ = true;
  }
  outlines_.SetColour(outlineColour_);
  return true;
}

void Location::MakeOutlines() {
  if (!outlinesStale_) return;
  outlinesStale_ = false;
  const NodeEntry* node = file_->CurrentNode();
  outlines_.Clear();
  outlined_.clear();
  const int32_t top = screen::kMenuButtonSize, bottom = screen::kBarTop;
  Outlined o;
  for (size_t i = 0; i < node->Hotspots().size(); ++i) {
    const HotspotRecord& r = *node->Hotspots()[i]->Record();
    const PictureBox box{static_cast<int32_t>(std::min<uint32_t>(r.Left, INT32_MAX)),
                         static_cast<int32_t>(std::min<uint32_t>(r.Top, INT32_MAX)),
                         static_cast<int32_t>(std::min<uint32_t>(r.Right, INT32_MAX)),
                         static_cast<int32_t>(std::min<uint32_t>(r.Bottom, INT32_MAX))};
    if (outlines_.Add(*view_, box, top, bottom, o.x, o.y)) {
      o.cursor = static_cast<int32_t>(r.Cursor);
      o.index = static_cast<int32_t>(i);
      outlined_.push_back(o);
    }
  }
  if (puzzle_) {
    const layout::Board board = layout::BoardOf(node->Record()->Type);
    for (int k = 0; k < board.count; ++k) {
      const layout::Box& b = board.pieces[k].hit;
      if (outlines_.Add(*view_, {b.left, b.top, b.right, b.bottom}, top, bottom, o.x, o.y)) {
        o.cursor = CursorNeutral;
        o.index = -1 - k;
        outlined_.push_back(o);
      }
    }
  }
}

void Location::DrawOutlineCursors() {
  if (outlineCursors_ == nullptr) return;
  BlendOver(*device_);
  // Each cursor's visible part centred on the place it marks (not its click point there: an arrow's tip would put
  // the arrow beside it), and kept whole between the menu row and the bar.
  const int32_t top = screen::kMenuButtonSize, bottom = screen::kBarTop;
  for (const Outlined& o : outlined_)
    if (const CursorEntry* c = outlineCursors_->CursorPicture(o.cursor); c != nullptr && c->GetSurface() != nullptr) {
      const int32_t w = c->drawn.right - c->drawn.left, h = c->drawn.bottom - c->drawn.top;
      const int32_t x = std::clamp(o.x - w / 2, 0, std::max(0, static_cast<int32_t>(screen::kWidth) - w));
      const int32_t y = std::clamp(o.y - h / 2, top, std::max(top, bottom - h));
      device_->DrawTexture(*c->GetSurface(), &c->drawn, static_cast<float>(x), static_cast<float>(y), 0xFFFFFFFFu);
    }
  BlendOff(*device_);
}

void Location::HandleHotspots(MouseDevice& mouse) {
  if (!mouse.HasMoved() && !mouse.ButtonChanged()) return;
  if (!(puzzle_ && puzzle_->OwnsCursor())) Select(mouse, CursorNeutral);
  if (view_ && view_->IsTurning()) view_->StopTurn();
  int32_t px = 0, py = 0;
  if (view_) view_->ScreenToImage(mouse.X(), mouse.Y(), px, py);
  const uint32_t ux = static_cast<uint32_t>(px), uy = static_cast<uint32_t>(py);
  const HotspotEntry* hit = nullptr;
  for (const auto& h : file_->CurrentNode()->Hotspots()) {
    const HotspotRecord& r = *h->Record();
    if (r.Left <= ux && ux <= r.Right && r.Top <= uy && uy <= r.Bottom) {
      hit = h.get();
      break;
    }
  }
  if (hit == nullptr) return;
  const HotspotRecord& r = *hit->Record();
  Select(mouse, static_cast<int32_t>(r.Cursor));
  if (!mouse.IsButtonDown(0)) return;

  const bool pass = TestsPass(*hit);
  pending_ = PendingMove{};
  pending_.active = true;
  pending_.pass = pass;
  pending_.sound = pass ? r.PassSound : r.FailSound;
  pending_.file = pass ? r.PassFile : r.FailFile;
  pending_.node = pass ? r.PassNode : r.FailNode;
  pending_.view = pass ? r.PassView : r.FailView;
  if (pass)
    for (const FlagRuleEntry& rule : hit->Rules())
      if (rule.record->Kind == FlagRuleKind::Assign)
        pending_.assignments.emplace_back(rule.record->Flag, rule.record->Value);
  const uint32_t delay = pass ? r.PassDelay : r.FailDelay;
  if (delay != 0) {
    waitStart_ = now_;
    waitLength_ = delay;
    state_ = LocationState::Waiting;
  } else {
    Act();
  }
}

bool Location::TestsPass(const HotspotEntry& hotspot) const {
  for (const FlagRuleEntry& rule : hotspot.Rules()) {
    if (rule.record->Kind != FlagRuleKind::Test || flags_ == nullptr) continue;
    const GameFlag* f = flags_->Find(rule.record->Flag);
    if (f != nullptr && f->value != rule.record->Value) return false;
  }
  return true;
}

void Location::Act() {
  if (!pending_.active) return;
  if (!pending_.sound.empty() && sounds_ && NameStaysInFolderOrSay(pending_.sound, "sound"))
    sounds_->Play(pending_.sound.c_str(), 0);
  if (!pending_.file.empty()) {
    fader_->StopFade();
    fader_->Fade(FadeKind::ToOpaque, 500, now_);
    fadePhase_ = FadePhase::FadeOut;
    state_ = LocationState::Fading;
    return;  // the fade step carries the move out
  }
  if (pending_.pass && flags_ != nullptr)
    for (auto [flag, value] : pending_.assignments) flags_->Set(flag, value);
  NodeEntry* current = file_ ? file_->CurrentNode() : nullptr;
  if (current != nullptr && pending_.node != current->Record()->NodeID) GoToNode(pending_.node, pending_.view);
  pending_.active = false;
}

void Location::FadeStep() {
  fader_->Draw(now_);
  if (fader_->GetFadeKind() != FadeKind::None) return;
  if (fadePhase_ == FadePhase::FadeOut) {
    if (pending_.active) {
      pending_.active = false;
      const std::string file = pending_.file;
      LoadFile(file.c_str(), pending_.node, pending_.view);
    }
    fader_->StopFade();
    fader_->Fade(FadeKind::ToClear, 500, now_);
    fadePhase_ = FadePhase::FadeIn;
  } else {
    state_ = LocationState::Idle;
  }
}

std::unique_ptr<PicturePrefetcher> PrefetchStartPicture(const char* fileName, uint32_t nodeId) {
  auto prefetcher = std::make_unique<PicturePrefetcher>();
  LocationFile file;
  file.Load(fileName);
  if (const NodeEntry* node = file.FindNode(nodeId); node != nullptr && !node->Record()->Panorama.empty())
    prefetcher->Want({node->Record()->Panorama});  // it reads nothing outside the folder
  return prefetcher;
}

}  // namespace velmora
