#include "commands/dispatch.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "logging.hpp"

namespace orvanta::commands {

namespace {

// How deep yields may nest: a command run inside a yield may itself be a long
// command that yields. Past this depth it runs its batches without yielding,
// which bounds the worker's stack.
constexpr int MAX_YIELD_DEPTH = 32;

// Threads that take tasks in arrival order. With one thread the tasks run one
// at a time in that order, except that a long task lets the tasks waiting
// behind it run between its batches. The threads live as long as the process.
class WorkerPool {
public:
    explicit WorkerPool(int threads)
    {
        for (int i = 0; i < threads; ++i) std::thread([this] { work(); }).detach();
    }

    void post(std::function<void()> task)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
    }

    // Takes no further task (the queued ones stay queued), tells the running
    // ones to stop at their next batch boundary and waits for them.
    void stop()
    {
        std::unique_lock lock(m_mutex);
        m_stopped = true;
        m_idle.wait(lock, [&] { return m_running == 0; });
    }

    // Takes tasks again after stop(), starting with those that waited.
    void resume()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = false;
        }
        m_ready.notify_all();
    }

    // Called by a task of this pool between two whole batches of its work.
    BatchTurn yield()
    {
        size_t waiting = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped) return BatchTurn::Stop;
            waiting = m_tasks.size();
        }
        // Only the tasks that already waited: a steady stream of new ones
        // must not keep the long task from going on.
        if (s_yield_depth < MAX_YIELD_DEPTH) {
            ++s_yield_depth;
            for (; waiting > 0; --waiting) {
                std::function<void()> task;
                {
                    std::lock_guard lock(m_mutex);
                    if (m_stopped || m_tasks.empty()) break;
                    task = std::move(m_tasks.front());
                    m_tasks.pop_front();
                }
                task();
            }
            --s_yield_depth;
        }
        std::lock_guard lock(m_mutex);
        return m_stopped ? BatchTurn::Stop : BatchTurn::Continue;
    }

    // The pool whose task runs on this thread, if any.
    static WorkerPool* current() { return s_current; }

private:
    void work()
    {
        s_current = this;
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_stopped && !m_tasks.empty(); });
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
                ++m_running;
            }
            task();
            task = nullptr;
            {
                std::lock_guard lock(m_mutex);
                --m_running;
            }
            m_idle.notify_all();
        }
    }

    static thread_local WorkerPool* s_current;
    static thread_local int s_yield_depth;

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    int m_running = 0;
    bool m_stopped = false;
};

thread_local WorkerPool* WorkerPool::s_current = nullptr;
thread_local int WorkerPool::s_yield_depth = 0;

// The network-bound commands: a task blocked on the network never holds up
// the database commands or the main loop.
WorkerPool& network_pool()
{
    static auto* pool = new WorkerPool(4);  // never destroyed: workers may still be waiting at exit
    return *pool;
}

// Every other command, one at a time in arrival order, as the single
// connection implies anyway; the caller's thread (the main loop) never waits.
WorkerPool& database_worker()
{
    static auto* worker = new WorkerPool(1);
    return *worker;
}

// Runs one command; nothing thrown inside may leave the request unanswered.
Answer run_guarded(Command const& command, Context const& context, Payload const& payload)
{
    try {
        return command.run(context, payload);
    } catch (std::exception const& e) {
        log::target(log::TARGET_LIB).error("命令 {} 异常: {}", command.name, e.what());
        return {false, serialize_error_payload(AppError::custom(e.what()))};
    } catch (...) {
        return {false, serialize_error_payload(AppError::custom("unknown failure"))};
    }
}

}  // namespace

bool dispatch(Context const& context, std::string_view name, Payload payload, Responder responder,
              ipc::PieceSink pieces)
{
    for (auto const& command : command_table()) {
        if (command.name != name) continue;
        auto& workers = command.mode == Mode::Async ? network_pool() : database_worker();
        Context request = context;
        request.pieces = std::move(pieces);
        workers.post([&command, request = std::move(request), payload = std::move(payload),
                      responder = std::move(responder)] { responder(run_guarded(command, request, payload)); });
        return true;
    }
    return false;
}

void stop_database_worker() { database_worker().stop(); }

void resume_database_worker() { database_worker().resume(); }

BatchTurn between_batches()
{
    auto* pool = WorkerPool::current();
    return pool ? pool->yield() : BatchTurn::Continue;
}

}  // namespace orvanta::commands
