// ChunkPipeline's other half: the chunks converted on the pool and the reader, and written to
// the sink in their order.
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <variant>

#include "core/chunk_job.h"
#include "core/chunk_pipeline.h"

namespace idn {

void ChunkPipeline::convert(Job& job, const Shared& shared, NameConverter& names) {
  const ListOptions& options = shared.options;
  try {
    std::string output = std::move(job.result.output);
    if (!job.lines.empty()) {
      job.result = ConvertLineList(job.lines, options, names);
    } else if (shared.records) {
      NameRecords records(*shared.records, options, job.firstLine, job.place.column,
                          job.lineBreaks);
      job.result = ConvertLines(job.text, options, names, job.place, &records, std::move(output));
    } else {
      job.result = ConvertLines(job.text, options, names, job.place, nullptr, std::move(output));
    }
  } catch (...) {
    job.failure = std::current_exception();  // the reader rethrows it in the chunk's turn
  }
}

void ChunkPipeline::abandon() {
  shared->cancelled = true;
  for (const std::shared_ptr<Job>& job : inFlight) {
    while (!isDone(*job)) {
      if (pool.runOne()) continue;
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->finished.wait(lock, [&job] { return job->done; });
    }
  }
  inFlight.clear();
}

void ChunkPipeline::drain() {
  while (!inFlight.empty() && !stop) writeFront();
  // Chunks after a line that stopped the conversion are dropped, but a worker may still be
  // converting one: with the caller's lines, it must be done before they may go.
  if (callerLines) {
    abandon();
  } else {
    inFlight.clear();
  }
}

void ChunkPipeline::writeFinished() {
  while (!inFlight.empty() && !stop && isDone(*inFlight.front())) writeFront();
}

void ChunkPipeline::post(std::shared_ptr<Job> job) {
  const bool staged = job->staged;
  if (limit == 0) {
    convert(*job, *shared, *names);
    // With no workers, each chunk is through the stage before the next is sent.
    if (staged) {
      shared->stage->take(job->sequence, job->firstLine, job->result, job->failure != nullptr,
                          [] {});
    }
    write(*job);
    keepBuffers(*job);
    return;
  }
  const auto task = [job, shared = shared, staged] {
    const bool run = !shared->cancelled;
    if (run) {
      std::unique_ptr<NameConverter> names;
      try {
        names = MakeNameConverter(shared->options);
      } catch (...) {
        job->failure = std::current_exception();
      }
      if (names) convert(*job, *shared, *names);
    }
    if (!staged) {
      done(*job, *shared);
      return;
    }
    // The stage may get the chunk through after the pipeline has dropped it: the chunk keeps
    // itself until then. A callback of one pointer takes no memory of its own.
    job->self = job;
    job->selfShared = shared;
    Job* const staging = job.get();
    shared->stage->take(job->sequence, job->firstLine, job->result, !run || job->failure != nullptr,
                        [staging] {
                          const std::shared_ptr<Job> self = std::move(staging->self);
                          const std::shared_ptr<Shared> itsShared = std::move(staging->selfShared);
                          done(*self, *itsShared);
                        });
  };
  try {
    pool.post(task);
  } catch (...) {
    // The stage waits for every chunk in its turn: one that never reaches it has none.
    if (staged) --chunksSent;
    throw;
  }
  enqueue(std::move(job));
}

void ChunkPipeline::done(Job& job, Shared& shared) {
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    job.done = true;
  }
  shared.finished.notify_all();
}

void ChunkPipeline::enqueue(std::shared_ptr<Job> job) {
  inFlight.push_back(std::move(job));
  while (inFlight.size() > limit && !stop) writeFront();
}

void ChunkPipeline::writeFront() {
  const std::shared_ptr<Job> job = std::move(inFlight.front());
  inFlight.pop_front();
  // Rather than wait, the reader converts a queued chunk itself: it is one more CPU. Not a chunk
  // for a stage, whose thread may go on to weigh the chunks of others for a while.
  for (;;) {
    if (isDone(*job)) break;
    if (!shared->stage && pool.runOne()) continue;
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&job] { return job->done; });
    break;
  }
  write(*job);
  keepBuffers(*job);
}

bool ChunkPipeline::isDone(const Job& job) const {
  std::lock_guard<std::mutex> lock(shared->mutex);
  return job.done;
}

void ChunkPipeline::write(Job& job) {
  if (job.failure) {
    stop = true;
    try {
      std::rethrow_exception(job.failure);
    } catch (const std::bad_alloc&) {
      throw outOfMemory(written.lines + 1, 0);  // before the chunk's first line was converted
    }
  }
  ConvertedChunk& chunk = job.result;
  try {
    writeOutput(chunk);
    if (job.staged) chunksWritten = job.sequence + 1;
  } catch (const std::bad_alloc&) {
    // The sink ran short (unique's set of names): nothing after this may be written, nor the
    // chunks in flight be given to it again on the way out, to fail once more without a place.
    stop = true;
    throw outOfMemory(written.lines + 1, 0);
  }
  if (chunk.badBytes) {
    stop = true;
    throw decoder.uncheckedFault(job.textOffset + chunk.badBytes->at,
                                 chunk.badBytes->cutOff && job.last,
                                 written.lines + chunk.counts.lines);
  }
  if (chunk.outOfMemory) {
    stop = true;
    throw outOfMemory(written.lines + chunk.outOfMemory->number, chunk.outOfMemory->bytes);
  }
  written += chunk.counts;
  stop = chunk.stopped;
}

std::string ChunkPipeline::spare(std::vector<std::string>& buffers) {
  if (buffers.empty()) return {};
  std::string buffer = std::move(buffers.back());
  buffers.pop_back();
  return buffer;
}

void ChunkPipeline::keepBuffers(Job& job) {
  // No more of them than the chunks in flight and the one being read can use, and none that a
  // long line made large.
  const auto keep = [this](std::vector<std::string>& buffers, std::string& buffer) {
    if (buffer.capacity() == 0 || buffer.capacity() > LARGEST_SPARE || buffers.size() > limit) {
      return;
    }
    buffer.clear();
    buffers.push_back(std::move(buffer));
  };
  // The text goes back with the last of its pieces, which is written after the others.
  if (job.sent && job.text.data() + job.text.size() == job.sent->data() + job.sent->size()) {
    keep(spareTexts, *job.sent);
  }
  keep(spareOutputs, job.result.output);
}

void ChunkPipeline::writeOutput(ConvertedChunk& chunk) {
  const std::string_view output = chunk.output;
  const bool inPlace = sink.messagesInPlace();
  std::size_t at = 0;  // the output written
  for (ChunkEvent& event : chunk.events) {
    if (inPlace && event.outputAt > at) {
      sink.sayMessages();
      sink.write(output.substr(at, event.outputAt - at));
      at = event.outputAt;
    }
    if (LineError* error = std::get_if<LineError>(&event.what)) {
      error->number += written.lines;
      sink.failed(*error);
    } else if (FlaggedName* name = std::get_if<FlaggedName>(&event.what)) {
      name->number += written.lines;
      sink.flagged(*name);
    } else {
      LineWarning& warning = std::get<LineWarning>(event.what);
      warning.number += written.lines;
      sink.warned(warning);
    }
  }
  sink.sayMessages();
  if (at < output.size()) sink.write(output.substr(at));
}

}  // namespace idn
