/*
 * Runs one location file at a time: the current node's view, puzzle, animations and sounds, and
 * the moves between nodes. Update draws each frame and advances the state: Idle, Waiting for a
 * click's delay, or Fading between files. A click on a hotspot becomes a pending move, which Act
 * carries out directly within the file, while FadeStep loads another file between fading out and
 * fading in. The puzzle borrows the view and the sounds, and the animations borrow the file's
 * records, so borrowers are always destroyed first.
 */
#include "location/Location.h"

#include <algorithm>
#include <cstdint>

#include "puzzles/BoardLayouts.h"
#include "state/NodeTypes.h"
#include "system/Diagnostics.h"
#include "system/Files.h"
#include "system/Screen.h"

namespace velmora {

Location::Location(RenderDevice* device, GameFlags* flags, AudioBackend* audio)
    : device_(device), flags_(flags), audio_(audio) {
  fader_ = std::make_unique<ScreenFader>(device, screen::kWidth, screen::kHeight);
}

// Clear destroys the view before the members go, so the warp helper lent to it outlives it.
Location::~Location() {
  Clear();
  fader_.reset();
}

void Location::Clear() {
  // Borrowers first: the puzzle holds the view and the sounds.
  puzzle_.reset();
  animations_.Clear();
  sounds_.reset();  // every sound of the old location stops, the ambient one too
  view_.reset();
  file_.reset();
}

void Location::Load(const char* fileName, uint32_t nodeId, uint32_t viewPosition) {
  // A saved game loaded while a click's move is still pending cancels that move.
  pending_.active = false;
  // A fade under way is left to run: FadeStep then finds no active move, loads nothing and fades
  // back in on the location loaded here.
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
  // Reported only when the file itself was read, so an unreadable file does not also complain of
  // its node.
  if (file_->CurrentNode() == nullptr && file_->Header() != nullptr)
    ReportUnreadableOnce("node", std::string(fileName) + " #" + std::to_string(nodeId));
  const LocationRecord* header = file_->Header();
  if (header != nullptr && !header->AmbientSound.empty() && NameStaysInFolderOrSay(header->AmbientSound, "sound"))
    sounds_->Play(header->AmbientSound.c_str(), -1);
}

// Changes an existing view at once; without one, GoToNode applies the stored projection to the
// next.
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

// Builds the view, animations and puzzle of `nodeId`. When the node is not found the view stays,
// and the puzzle is made anew for whichever node is current.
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
    // The view must have its picture by now, because the animations copy their backgrounds from
    // it.
    animations_.Load(*node, view_.get(),
                     (file_->Header() ? file_->Header()->FileName : std::string()) + ": node " +
                         std::to_string(node->Record()->NodeID) + ": animation ");
    PrefetchNeighbours(*node);
  }
  if (NodeEntry* current = file_->CurrentNode()) {
    PanoramaView* view = view_.get();
    ScreenToPicture toPicture;
    // The function given to the puzzle keeps a bare pointer to the view, so the puzzle must never
    // outlive it.
    if (view != nullptr)
      toPicture = [view](int32_t x, int32_t y) {
        PicturePoint p;
        view->ScreenToImage(x, y, p.x, p.y);
        return p;
      };
    puzzle_ = CreatePuzzle(current->Record()->Type, device_, std::move(toPicture), sounds_.get(), flags_);
    board_ = puzzle_ ? layout::BoardOf(current->Record()->Type) : layout::Board{};
    if (puzzle_) puzzle_->Load(now_);
  }
}

// Lists the pictures a click could lead to within this file, pass targets before fail targets. The
// picture already shown and repeats are left out: targets showing A, B and A give A, B.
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
  // Animations write into the picture's pixels, so they come before the view draws it.
  animations_.Animate(view_.get(), flags_, now_);
  // Outlines go over everything the location draws: painted by the view as it draws its rows, or after a puzzle.
  const NodeEntry* node = file_ ? file_->CurrentNode() : nullptr;
  const bool outline =
      reveal_.Prepare(node, view_.get(), Pieces(), state_ == LocationState::Idle && device_ != nullptr);
  if (view_) view_->Draw(outline && !puzzle_ ? reveal_.Overlay() : nullptr);
  if (outline) reveal_.Make();  // already, unless a puzzle draws over the view
  switch (state_) {
    case LocationState::Idle: DrawResting(outline); break;
    case LocationState::Fading: FadeStep(); break;
    case LocationState::Waiting:
      // A wait of 500 begun at 1000 ends at the first update from 1501 on. Idle is set before Act
      // because Act may change the state to Fading.
      if (now_ - waitStart_ > waitLength_) {
        state_ = LocationState::Idle;
        Act();
      }
      break;
  }
}

void Location::DrawResting(bool outline) {
  if (puzzle_) {
    if (const std::optional<PuzzleExit> exit = puzzle_->GetExitLink()) {
      GoToNode(exit->node, exit->view);  // destroys the puzzle
      // The outlines were prepared for the node just left; without this their cursors would still
      // be drawn below.
      reveal_.Forget();
    } else {
      puzzle_->Draw(now_);
      if (outline) reveal_.DrawOver(device_->BackBuffer().Pixels());  // over its pieces
    }
  }
  if (outline && !reveal_.LastOutlined().empty()) reveal_.DrawCursors(*device_);
}

void Location::Select(MouseDevice& mouse, int32_t cursor) {
  if (mouse.CursorId() != cursor) mouse.SetCursor(cursor);
}

void Location::OnMouse(MouseDevice& mouse, uint32_t now) {
  now_ = now;
  // Input during a delay or a fade is dropped, so a second click cannot replace the pending move.
  if (state_ != LocationState::Idle || !file_) return;
  NodeEntry* node = file_->CurrentNode();
  if (node == nullptr) return;
  const bool panorama = node->Record()->Type == static_cast<uint32_t>(NodeType::Panorama);
  if (panorama && TurnHeld(mouse)) return;
  // Runs once after a held turn is let go, to take away its arrow and stop the view.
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
  // Strict on both sides, matching the range in KeyTargetsOf: with leftEdge_ at 40, x 40 turns the
  // view and 41 reaches the hotspots.
  if (leftEdge_ < x && x < rightEdge_) {
    HandleHotspots(mouse);
    return;
  }
  const int32_t y = mouse.Y();
  if (y < screen::kViewTop || y > screen::kViewBottom) return;  // outside the band a running turn freezes
  TurnAtEdge(mouse, x <= leftEdge_);
}

// Renews the turn asked for through HoldTurn and returns true, so that OnMouse leaves hotspots and
// edges alone meanwhile. Unlike a turn at an edge, it does not wait for the pointer to move after
// an arrival.
bool Location::TurnHeld(MouseDevice& mouse) {
  if (heldTurn_ == 0) return false;
  Select(mouse, heldTurn_ < 0 ? CursorLeft : CursorRight);
  if (view_) view_->Turn(view_->Position(), view_->Position(), kFullTurnMs, heldTurn_ < 0 ? 0 : 1, now_);
  return true;
}

void Location::TurnAtEdge(MouseDevice& mouse, bool left) {
  Select(mouse, left ? CursorLeft : CursorRight);
  // Arriving with the pointer at an edge (a click in a corner of a close-up's way back) shows the arrow but waits
  // for the player to move before turning: a view that turns away on arrival looks like a fault.
  if (mouse.HasMoved()) stillSinceArrival_ = false;
  if (stillSinceArrival_) return;
  if (view_) view_->Turn(view_->Position(), view_->Position(), kFullTurnMs, left ? 0 : 1, now_);
}

// Negative turns left, positive right, 0 lets go. Only a change has an effect, so repeating the
// same direction does not restart the turn.
void Location::HoldTurn(int direction) {
  if (direction == heldTurn_) return;
  if (heldTurn_ != 0) heldTurnEnded_ = true;
  heldTurn_ = direction;
  if (view_ && view_->IsTurning()) view_->StopTurn();  // a turn the other way starts afresh
}

// Empty during a delay or a fade, when OnMouse would ignore the click anyway.
std::vector<Location::KeyTarget> Location::KeyTargets() const {
  const NodeEntry* node = file_ ? file_->CurrentNode() : nullptr;
  if (node == nullptr || !view_ || state_ != LocationState::Idle) return {};
  static const layout::Board kNoPieces;
  const layout::Board* pieces = Pieces();
  return KeyTargetsOf(*node, *view_, pieces ? *pieces : kNoPieces, leftEdge_, rightEdge_);
}

void Location::HandleHotspots(MouseDevice& mouse) {
  // Without this, a button kept down on a hotspot would start its move again every frame.
  if (!mouse.HasMoved() && !mouse.ButtonChanged()) return;
  if (!(puzzle_ && puzzle_->OwnsCursor())) Select(mouse, CursorNeutral);
  if (view_ && view_->IsTurning()) view_->StopTurn();
  int32_t px = 0, py = 0;
  if (view_) view_->ScreenToImage(mouse.X(), mouse.Y(), px, py);
  const uint32_t ux = static_cast<uint32_t>(px), uy = static_cast<uint32_t>(py);
  const HotspotEntry* hit = nullptr;
  // The first hotspot in the node's order wins where two overlap. Reached in KeyTargets.cpp
  // follows the same rule, and the two must agree for a keyboard target to reach its hotspot.
  for (const auto& h : file_->CurrentNode()->Hotspots()) {
    const HotspotRecord& r = *h->Record();
    if (r.Contains(ux, uy)) {
      hit = h.get();
      break;
    }
  }
  if (hit == nullptr) return;
  const HotspotRecord& r = *hit->Record();
  Select(mouse, static_cast<int32_t>(r.Cursor));
  if (!mouse.IsButtonDown(0)) return;

  // The outcome is settled at the click: flags that change during the delay do not alter which way
  // the move goes.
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

// One Test rule whose flag holds another value fails the hotspot; a hotspot without Test rules
// passes.
bool Location::TestsPass(const HotspotEntry& hotspot) const {
  for (const FlagRuleEntry& rule : hotspot.Rules()) {
    if (rule.record->Kind != FlagRuleKind::Test || flags_ == nullptr) continue;
    const GameFlag* f = flags_->Find(rule.record->Flag);
    if (f != nullptr && f->value != rule.record->Value) return false;
  }
  return true;
}

// Carries out the pending move. For another file it only starts the fade and leaves the move
// active, since FadeStep needs it once the fade out ends.
void Location::Act() {
  if (!pending_.active) return;
  if (!pending_.sound.empty() && sounds_ && NameStaysInFolderOrSay(pending_.sound, "sound"))
    sounds_->Play(pending_.sound.c_str(), 0);
  if (!pending_.file.empty()) {
    fader_->StopFade();
    fader_->Fade(FadeKind::ToOpaque, ScreenFader::kFadeMs, now_);
    fadePhase_ = FadePhase::FadeOut;
    state_ = LocationState::Fading;
    return;  // the fade step carries the move out
  }
  // Flags are set before GoToNode, so the next node's puzzle is built on the new values.
  if (pending_.pass && flags_ != nullptr)
    for (auto [flag, value] : pending_.assignments) flags_->Set(flag, value);
  NodeEntry* current = file_ ? file_->CurrentNode() : nullptr;
  // A move to the current node keeps its view and puzzle as they are, and the move's view position
  // goes unused.
  if (current != nullptr && pending_.node != current->Record()->NodeID) GoToNode(pending_.node, pending_.view);
  pending_.active = false;
}

// Draws the fade and acts only once it has ended. After the fade out it loads the pending file, if
// the move is still active, and starts the fade in; after that one the state returns to Idle and
// input counts again.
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
    fader_->Fade(FadeKind::ToClear, ScreenFader::kFadeMs, now_);
    fadePhase_ = FadePhase::FadeIn;
  } else {
    state_ = LocationState::Idle;
  }
}

// Reads the location file only to learn the start node's picture, so decoding can begin before a
// Location exists. If the file or the node cannot be found, the prefetcher comes back with nothing
// asked of it, never null.
std::unique_ptr<PicturePrefetcher> PrefetchStartPicture(const char* fileName, uint32_t nodeId) {
  auto prefetcher = std::make_unique<PicturePrefetcher>();
  LocationFile file;
  file.Load(fileName);
  if (const NodeEntry* node = file.FindNode(nodeId); node != nullptr && !node->Record()->Panorama.empty())
    prefetcher->Want({node->Record()->Panorama});  // it reads nothing outside the folder
  return prefetcher;
}

}  // namespace velmora
