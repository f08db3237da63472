#pragma once
// The place the player is in: one location file, its current node, turning, hotspots, fades and the node's puzzle.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/LocationFile.h"
#include "graphics/Pictures.h"
#include "graphics/ScreenQuad.h"
#include "input/MouseDevice.h"
#include "location/Animations.h"
#include "location/HotspotReveal.h"
#include "location/KeyTargets.h"
#include "panorama/PanoramaView.h"
#include "puzzles/BoardLayouts.h"
#include "puzzles/Puzzle.h"
#include "sound/SoundSet.h"
#include "state/GameFlags.h"
#include "system/MediaGraph.h"

namespace velmora {

enum class LocationState : uint32_t { Idle = 0, Fading = 1, Waiting = 2 };
enum class FadePhase : uint32_t { FadeIn = 1, FadeOut = 2 };

class Location {
 public:
  // A turn at a screen's edge or by an arrow goes once around the panorama in this time.
  static constexpr int32_t kFullTurnMs = 6000;

  Location(RenderDevice* device, GameFlags* flags, AudioBackend* audio);
  Location(const Location&) = delete;  // its reveal refers back to its own parts
  Location& operator=(const Location&) = delete;
  ~Location();

  void SetTurnEdges(uint32_t left, uint32_t right) {
    leftEdge_ = left;
    rightEdge_ = right;
  }
  // Replaces the location; a move still waiting for a delay or a fade-out is cancelled (a fade under way finishes).
  void Load(const char* fileName, uint32_t nodeId, uint32_t viewPosition);
  // The puzzle a node brings starts at the time of the frame last handed in.
  void GoToNode(uint32_t nodeId, uint32_t viewPosition);
  // How panorama nodes (type 0) are shown from now on; every other node is shown flat.
  void SetProjection(Projection projection);
  Projection GetProjection() const { return projection_; }
  // Each frame: the pointer, then the drawing (which also replays or removes the sounds that ended). `now` is the
  // frame's time, read once by the shell.
  void OnMouse(MouseDevice& mouse, uint32_t now);
  void Update(uint32_t now);

  // The keyboard's turn: -1 left, +1 right while an arrow is held, as the screen's edges turn; 0 when let go.
  void HoldTurn(int direction);
  // Where a click reaches each thing the current view offers (its hotspots left to right, then its puzzle's pieces
  // in the board's order), with the cursor shown there; only what can be seen and clicked now. For the keyboard.
  using KeyTarget = velmora::KeyTarget;
  std::vector<KeyTarget> KeyTargets() const;

  // Outlines each thing a click reaches in the view (hotspots, then the puzzle's pieces) over the next frame Update
  // draws, with the cursor it shows at its middle when `mouse` is given; made again only when the view has moved.
  using Outlined = velmora::Outlined;
  void RequestOutlines(uint32_t colour, const MouseDevice* mouse) { reveal_.Request(colour, mouse); }
  // What the last frame outlined, in that order (hotspot index, or -1 - piece for a piece); nothing while a move is
  // under way.
  const std::vector<Outlined>& LastOutlined() const { return reveal_.LastOutlined(); }

  LocationFile* File() const { return file_.get(); }
  // The name the current file was loaded by (the file on disk), whatever the file names itself.
  const std::string& FileName() const { return fileName_; }
  PanoramaView* View() const { return view_.get(); }
  PicturePrefetcher* Prefetcher() const { return prefetcher_.get(); }
  // A prefetcher already decoding what this location will show first (see PrefetchStartPicture).
  void AdoptPrefetcher(std::unique_ptr<PicturePrefetcher> prefetcher) {
    if (prefetcher) prefetcher_ = std::move(prefetcher);
  }
  SoundSet* Sounds() const { return sounds_.get(); }
  Puzzle* CurrentPuzzle() const { return puzzle_.get(); }
  LocationState State() const { return state_; }
  FadePhase Phase() const { return fadePhase_; }

 private:
  // What a click decided, copied so that it stays valid whatever happens to the tree before it is carried out.
  struct PendingMove {
    bool active = false;
    bool pass = false;
    std::string sound, file;
    uint32_t node = 0, view = 0;
    std::vector<std::pair<uint32_t, uint32_t>> assignments;
  };

  void Clear();
  void LoadFile(const char* fileName, uint32_t nodeId, uint32_t viewPosition);
  void HandleHotspots(MouseDevice& mouse);
  bool TestsPass(const HotspotEntry& hotspot) const;
  void Act();
  void FadeStep();
  void Select(MouseDevice& mouse, int32_t cursor);
  Projection ProjectionFor(const NodeEntry& node) const;
  // The pictures of the nodes this node's hotspots lead to within the file, asked of the prefetcher.
  void PrefetchNeighbours(const NodeEntry& node);

  RenderDevice* device_;
  GameFlags* flags_;
  AudioBackend* audio_;
  std::unique_ptr<LocationFile> file_;
  std::unique_ptr<Worker> warpHelper_;  // a second core for perspective views; outlives them
  std::unique_ptr<PanoramaView> view_;
  std::unique_ptr<SoundSet> sounds_;
  std::unique_ptr<ScreenFader> fader_;
  std::unique_ptr<Puzzle> puzzle_;
  std::unique_ptr<PicturePrefetcher> prefetcher_ = std::make_unique<PicturePrefetcher>();
  PendingMove pending_;
  uint32_t leftEdge_ = 0, rightEdge_ = 0;
  LocationState state_ = LocationState::Idle;
  FadePhase fadePhase_ = FadePhase::FadeIn;
  uint32_t waitStart_ = 0, waitLength_ = 0;
  Projection projection_ = Projection::Flat;
  uint32_t now_ = 0;                // the time of the frame last handed in
  bool stillSinceArrival_ = false;  // the pointer has not moved since the last arrival at a node
  // The pieces of the node's puzzle, where one listens.
  const layout::Board* Pieces() const { return puzzle_ ? &board_ : nullptr; }
  // An arrow held turns the view; true while it does.
  bool TurnHeld(MouseDevice& mouse);
  // The pointer at a turning edge: the view turns, once the pointer has moved since the arrival.
  void TurnAtEdge(MouseDevice& mouse, bool left);
  void DrawResting(bool outline);
  NodeAnimations animations_{device_};
  layout::Board board_;
  HotspotReveal reveal_;
  std::string fileName_;
  int heldTurn_ = 0;            // an arrow key held: -1 left, +1 right
  bool heldTurnEnded_ = false;  // let go since the last frame: the pointer's own cursor comes back
};

// Starts decoding the picture of node `nodeId` of location file `fileName` on a worker, so that the game's start can
// overlap it with making the window. Nothing is reported here: the location's own load reports any fault.
std::unique_ptr<PicturePrefetcher> PrefetchStartPicture(const char* fileName, uint32_t nodeId);

}  // namespace velmora
