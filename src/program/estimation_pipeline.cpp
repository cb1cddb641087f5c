#include "program/estimation_pipeline.h"

#include <system_error>
#include <utility>

namespace jkspecies {

namespace {

// Batches enough that every worker has one to estimate while the loop fills
// the next and the one before waits to be appended.
std::size_t batchCount(std::size_t workers) { return workers == 0 ? 1 : 2 * workers + 1; }

// The first of `batches`, taken out.
template <typename Batch>
Batch* takeFirst(std::vector<Batch*>& batches) {
  Batch* const first = batches.front();
  batches.erase(batches.begin());
  return first;
}

// Appends what a writer writes to the lane, as one stream.
class LaneText : public ByteSink {
 public:
  LaneText(OutputLane& lane, Stream stream) : lane_(lane), stream_(stream) {}
  void write(std::span<const char> bytes) override {
    lane_.append(stream_, {bytes.data(), bytes.size()});
  }

 private:
  OutputLane& lane_;
  Stream stream_;
};

}  // namespace

void EstimationPipeline::ReaderMessages::write(std::span<const char> bytes) {
  pipeline_.filling().data.messages.append(bytes.data(), bytes.size());
}

void EstimationPipeline::ReaderPrompts::prompt(Prompt prompt) {
  pipeline_.filling().data.prompts.push_back(static_cast<char>(prompt));
}

EstimationPipeline::EstimationPipeline(OutputLane& lane, const EstimationSetup& setup,
                                       const Concurrency& concurrency)
    : lane_(lane),
      setup_(setup),
      concurrency_(concurrency),
      readerWarnings_(setup.warningsOn ? &messageText_ : nullptr, &messageText_) {
  const std::size_t batches = batchCount(concurrency.workers);
  estimators_.reserve(concurrency.workers);
  threads_.reserve(concurrency.workers);
  inOrder_.reserve(batches);
  queue_.reserve(batches);
  free_.reserve(batches);
  for (std::size_t i = 0; i < batches; ++i) {
    batches_.push_back(std::make_unique<Batch>());
    free_.push_back(batches_.back().get());
  }
  LaneText header(lane_, Stream::kResults);
  RecordWriter headerLines(header);
  setup_.makeWriter(headerLines)->writeHeader();
  headerLines.flush();
}

EstimationPipeline::~EstimationPipeline() { stop(); }

void EstimationPipeline::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void EstimationPipeline::captureReaderOutput() { readerWarnings_.flush(); }

EstimationPipeline::Batch& EstimationPipeline::takeFreeBatch() {
  std::unique_lock lock(mutex_);
  if (free_.empty()) {
    loopWaits_ = true;
    loopWakes_.wait(lock, [this] { return !free_.empty(); });
    loopWaits_ = false;
  }
  filling_ = free_.back();
  free_.pop_back();
  lock.unlock();
  filling_->data.clear();
  filling_->done = false;
  return *filling_;
}

void EstimationPipeline::add(const DataSetRead& read) {
  if (stopped()) return;
  DataSetBatch& batch = filling().data;
  // What the reader wrote before the data set ends where it is: in the
  // batch's texts, and its messages in their buffer, on their way there.
  batch.add(read, batch.prompts.size(), batch.messages.size() + readerWarnings_.messages().held(),
            readerWarnings_.texts());
  if (batch.count >= concurrency_.batchSize) submit();
}

void EstimationPipeline::submit() {
  captureReaderOutput();
  if (!filling_ || !filling_->data.holdsAny()) return;
  Batch* const batch = std::exchange(filling_, nullptr);
  const bool full = batch->data.count >= concurrency_.batchSize;
  bool anyBefore = false;
  {
    const std::lock_guard lock(mutex_);
    anyBefore = !inOrder_.empty();
    inOrder_.push_back(batch);
  }
  // From here the batch is appended, whatever happens: the loop waits for it.
  try {
    // A batch handed on before it is full, with nothing under way, is
    // estimated here: a run of fewer data sets than a batch, or one that
    // waits for its input after each, starts no thread.
    if (concurrency_.workers > 0 && (full || anyBefore)) {
      // One more worker where a batch already waits for one: as many as the
      // work keeps busy (those that wait would each be woken for a batch).
      bool waiting = false;
      {
        const std::lock_guard lock(mutex_);
        waiting = !queue_.empty();
      }
      if (threads_.empty() || waiting) addWorker();
    }
    if (!threads_.empty()) {
      {
        const std::lock_guard lock(mutex_);
        queue_.push_back(batch);
      }
      workAvailable_.notify_one();
      return;
    }
    if (!inTurn_) inTurn_ = std::make_unique<BatchEstimator>(setup_, lane_);
    if (!stopped()) inTurn_->estimate(batch->data);
  } catch (const std::bad_alloc&) {
    // No memory for the estimation itself: the run ends here.
    batch->data.failure = outOfMemoryIn(batch->data);
  }
  complete(*batch);
}

RunFailure EstimationPipeline::outOfMemoryIn(const DataSetBatch& batch) const {
  try {
    std::string line = "*ERR* IO-12 out of memory while estimating ";
    if (batch.count == 0) {
      line += "the data sets";
    } else {
      const DataSetBatch::Entry& first = batch.taken().front();
      line += describeDataSet(first.number, first.head.trimmedTitle());
      if (!first.inFile.empty()) (line += ", ") += first.inFile;
    }
    return {setup_.diagnostics, std::move(line)};
  } catch (const std::bad_alloc&) {
    // An empty line is memory that ran out, the line made at the end.
    return {setup_.diagnostics, {}};
  }
}

void EstimationPipeline::addWorker() {
  if (workersFailed_ || threads_.size() >= concurrency_.workers) return;
  // Where no memory or no thread can be had for one more, the ones there do
  // the work, or the loop's thread alone.
  try {
    estimators_.push_back(std::make_unique<BatchEstimator>(setup_, lane_));
    threads_.emplace_back([this, &estimator = *estimators_.back()] { work(estimator); });
  } catch (const std::bad_alloc&) {
    workersFailed_ = true;
  } catch (const std::system_error&) {
    workersFailed_ = true;
  }
}

void EstimationPipeline::work(BatchEstimator& estimator) {
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      workAvailable_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      batch = takeFirst(queue_);
    }
    // After the run's failure nothing more is written: nothing to make.
    if (!stopped()) estimator.estimate(batch->data);
    complete(*batch);
  }
}

void EstimationPipeline::complete(Batch& batch) {
  std::unique_lock lock(mutex_);
  batch.done = true;
  if (appending_) return;  // the thread appending takes it in its turn
  appending_ = true;
  while (!inOrder_.empty() && inOrder_.front()->done) {
    Batch* const first = takeFirst(inOrder_);
    lock.unlock();
    appendToLane(*first);
    lock.lock();
    failedDataSets_ += first->data.failedDataSets;
    free_.push_back(first);
  }
  appending_ = false;
  // The loop waits for a free batch, or for everything to be appended.
  if (loopWaits_) loopWakes_.notify_one();
}

void EstimationPipeline::appendToLane(Batch& batch) {
  lane_.append(batch.data.output);
  batch.data.output.clear();
  if (batch.data.failure) lane_.fail(std::move(*batch.data.failure));
}

void EstimationPipeline::waitForAppended() {
  std::unique_lock lock(mutex_);
  if (inOrder_.empty() && !appending_) return;
  loopWaits_ = true;
  loopWakes_.wait(lock, [this] { return inOrder_.empty() && !appending_; });
  loopWaits_ = false;
}

void EstimationPipeline::flush() {
  submit();
  waitForAppended();
  lane_.waitUntilWritten();
}

void EstimationPipeline::finish() {
  submit();
  waitForAppended();
}

bool EstimationPipeline::anyFailed() const {
  const std::lock_guard lock(mutex_);
  return failedDataSets_ > 0;
}

}  // namespace jkspecies
