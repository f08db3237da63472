/*
 * Each graph shares one record with the audio object that made it, so a sound's state can still be
 * read after its graph is gone. The graph writes what was asked of it into the record; Raise
 * queues events there and GetEvent hands them out oldest first. Records are not removed, so a
 * graph's index stays valid.
 */
#include "doubles/ManualAudio.h"

namespace velmora {
namespace {

class ManualGraph : public MediaGraph {
 public:
  explicit ManualGraph(std::shared_ptr<ManualAudio::Record> r) : r_(std::move(r)) {}
  ~ManualGraph() override {
    r_->destroyed = true;
    r_->running = false;
  }
  HRESULT RenderFile(const char* fileName) override {
    r_->file = fileName ? fileName : "";
    r_->rendered = !r_->file.empty();
    return r_->rendered ? S_OK : E_FAIL;
  }
  HRESULT Run() override {
    // Without a rendered file this still returns success but the graph does not count as running.
    r_->running = r_->rendered;
    return S_OK;
  }
  HRESULT Stop() override {
    r_->running = false;
    return S_OK;
  }
  HRESULT GetEvent(int32_t& code) override {
    if (r_->events.empty()) return E_FAIL;
    code = r_->events.front();
    r_->events.erase(r_->events.begin());
    return S_OK;
  }

 private:
  std::shared_ptr<ManualAudio::Record> r_;
};

}  // namespace

std::unique_ptr<MediaGraph> ManualAudio::CreateGraph() {
  if (failCreate) return nullptr;
  records_.push_back(std::make_shared<Record>());
  return std::make_unique<ManualGraph>(records_.back());
}

bool ManualAudio::Raise(size_t graph, int32_t code) {
  if (graph >= records_.size() || records_[graph]->destroyed) return false;
  Record& r = *records_[graph];
  // Completion ends the running state at once, before the event is polled; other codes leave it
  // alone.
  r.running = r.running && code != EC_COMPLETE;
  r.events.push_back(code);
  return true;
}

int ManualAudio::Find(const std::string& file) const {
  for (size_t i = records_.size(); i-- > 0;)
    if (!records_[i]->destroyed && records_[i]->file == file) return static_cast<int>(i);
  return -1;
}

size_t ManualAudio::LiveCount() const {
  size_t n = 0;
  for (const auto& r : records_) n += !r->destroyed;
  return n;
}

}  // namespace velmora
