#pragma once
// Sounds that never play: tests decide when each one completes.
#include <memory>
#include <string>
#include <vector>

#include "system/MediaGraph.h"

namespace velmora {

// Tests decide when a sound completes.
class ManualAudio : public AudioBackend {
 public:
  struct Record {
    std::string file;
    bool rendered = false;
    bool running = false;
    bool destroyed = false;
    std::vector<int32_t> events;
  };
  std::unique_ptr<MediaGraph> CreateGraph() override;
  // Queues an event for a live graph, for the next poll.
  bool Raise(size_t graph, int32_t code);
  // The newest live graph playing this file, or -1.
  int Find(const std::string& file) const;
  size_t Count() const { return records_.size(); }
  size_t LiveCount() const;
  const Record& At(size_t i) const { return *records_[i]; }
  bool failCreate = false;

 private:
  std::vector<std::shared_ptr<Record>> records_;
};

}  // namespace velmora
