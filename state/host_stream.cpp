/*
 * Gathers small writes into whole buffers so that a slow fwrite can overlap with further copying.
 * When the filling buffer is full, collect waits for the previous block and takes in its result,
 * then post switches buffers and puts the full one in the worker's job slot. collect has to come
 * before post, because a stream holds the length, pointer and result of one block only. Without a
 * worker the same path runs, with the fwrite done inside post. The stream list has no lock of its
 * own; the mutex in EngineWorker covers just that worker's slot and stop flag.
 */
#include "state/host_stream.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// One background thread with a single job slot.
struct EngineWorker {
    std::mutex mutex;
    // Serves both directions: the worker sleeps on it for work, the owner for an empty slot, so
    // each side tests its condition again after waking.
    std::condition_variable cond;
    // Stays set while the job runs, so null means finished, not merely picked up.
    void (*job)(void *) = nullptr;
    void *arg = nullptr;
    bool stop = false;
    unsigned long completed = 0;
    std::thread thread;
};

void worker_main(EngineWorker *w) {
    std::unique_lock<std::mutex> lock(w->mutex);
    for (;;) {
        if (w->stop) return;
        if (w->job) {
            void (*job)(void *) = w->job;
            void *arg = w->arg;
            lock.unlock();
            job(arg);
            lock.lock();
            w->completed++;
            // Cleared under the mutex after the job returns, which makes the result the job wrote
            // without the lock visible to whoever sees the slot empty.
            w->job = nullptr;
            w->arg = nullptr;
            w->cond.notify_all();
            continue;
        }
        w->cond.wait(lock);
    }
}

// Null is a usable answer (one hardware thread, no memory, no thread to be had): the stream then
// writes inline.
EngineWorker *worker_create() {
    if (std::thread::hardware_concurrency() == 1) return nullptr;
    try {
        auto w = std::make_unique<EngineWorker>();
        w->thread = std::thread(worker_main, w.get());
        return w.release();
    } catch (...) {
        return nullptr;
    }
}

void worker_wait_idle(EngineWorker *w) {
    std::unique_lock<std::mutex> lock(w->mutex);
    w->cond.wait(lock, [w] { return w->job == nullptr; });
}

void worker_stop(EngineWorker *w) {
    // worker_main tests stop before job, so a write still in the slot would be skipped without
    // this wait.
    worker_wait_idle(w);
    {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->stop = true;
        w->cond.notify_all();
    }
    w->thread.join();
    delete w;
}

bool s_force_inline;

}  // namespace

struct genesis_host_stream {
    std::FILE *file = nullptr;
    EngineWorker *worker = nullptr;
    genesis_host_stream *next = nullptr;
    size_t capacity = kHostStreamBuffer;
    size_t fill = 0;
    size_t in_flight_length = 0;
    unsigned buffer_index = 0;
    int last_result = 1;  // written by the worker, read after the slot is seen empty
    bool error = false;
    bool in_flight = false;
    std::vector<unsigned char> buffers[2];
    unsigned char *in_flight_buffer = nullptr;
};

namespace {

genesis_host_stream *s_streams;
bool s_exit_registered;

void write_job(void *arg) {
    auto *s = static_cast<genesis_host_stream *>(arg);
    const size_t n = std::fwrite(s->in_flight_buffer, 1, s->in_flight_length, s->file);
    s->last_result = n == s->in_flight_length && !std::ferror(s->file) ? 1 : 0;
}

void collect(genesis_host_stream *s) {
    if (!s->in_flight) return;
    if (s->worker) worker_wait_idle(s->worker);
    s->in_flight_length = 0;
    s->in_flight = false;
    if (!s->last_result) s->error = true;
}

void post(genesis_host_stream *s) {
    s->in_flight_length = s->fill;
    s->fill = 0;
    s->in_flight_buffer = s->buffers[s->buffer_index].data();
    s->buffer_index ^= 1;
    // Counts as failed until write_job reports success.
    s->last_result = 0;
    s->in_flight = true;
    if (s->worker) {
        worker_wait_idle(s->worker);
        std::lock_guard<std::mutex> lock(s->worker->mutex);
        s->worker->arg = s;
        s->worker->job = write_job;
        s->worker->cond.notify_all();
    } else {
        write_job(s);
    }
}

// Steps 1 to 3 of a flush: the write in flight, the partial buffer, fflush.
void write_out(genesis_host_stream *s) {
    collect(s);
    // After an error the partial buffer stays unwritten, but the fflush below still runs.
    if (!s->error && s->fill) {
        post(s);
        collect(s);
    }
    if (std::fflush(s->file) != 0 || std::ferror(s->file)) s->error = true;
}

void drain_at_exit() {
    // Ends because each destroy unlinks the head, whether or not its write succeeded.
    while (s_streams) {
        if (!genesis_host_stream_destroy(s_streams))
            std::fputs("[host-stream] file write failed at exit\n", stderr);
    }
}

}  // namespace

genesis_host_stream *genesis_host_stream_open(std::FILE *file) {
    if (!file) return nullptr;
    genesis_host_stream *s = new (std::nothrow) genesis_host_stream;
    if (!s) return nullptr;
    try {
        s->buffers[0].resize(kHostStreamBuffer);
        s->buffers[1].resize(kHostStreamBuffer);
    } catch (const std::bad_alloc &) {
        delete s;
        return nullptr;
    }
    if (!s_exit_registered) {
        if (std::atexit(drain_at_exit) != 0) {
            delete s;
            return nullptr;
        }
        s_exit_registered = true;
    }
    s->file = file;
    s->worker = s_force_inline ? nullptr : worker_create();
    s->next = s_streams;
    s_streams = s;
    return s;
}

void genesis_host_stream_write(genesis_host_stream *s, const void *data, size_t length) {
    if (!s || s->error) return;
    const auto *p = static_cast<const unsigned char *>(data);
    while (length) {
        // With 262000 of 262144 bytes filled, a 500-byte write copies 144, posts the buffer, and
        // puts the other 356 into the second one.
        const size_t room = s->capacity - s->fill;
        const size_t n = length < room ? length : room;
        std::memcpy(s->buffers[s->buffer_index].data() + s->fill, p, n);
        s->fill += n;
        p += n;
        length -= n;
        if (s->fill == s->capacity) {
            collect(s);
            if (s->error) return;
            post(s);
        }
    }
}

int genesis_host_stream_flush_all() {
    bool ok = true;
    for (genesis_host_stream *s = s_streams; s; s = s->next) {
        write_out(s);
        ok = ok && !s->error;
    }
    return ok ? 1 : 0;
}

int genesis_host_stream_destroy(genesis_host_stream *s) {
    if (!s) return 1;
    write_out(s);
    // Must precede the delete: the worker's job works through a pointer to this stream.
    if (s->worker) worker_stop(s->worker);
    for (genesis_host_stream **at = &s_streams; *at; at = &(*at)->next) {
        if (*at == s) {
            *at = s->next;
            break;
        }
    }
    const int ok = s->error ? 0 : 1;
    delete s;
    return ok;
}

void genesis_host_stream_force_inline(int on) { s_force_inline = on != 0; }
