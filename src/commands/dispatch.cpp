#include "commands/dispatch.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "logging.hpp"

namespace orvanta::commands {

namespace {

// Threads that take tasks in arrival order. With one thread the tasks run one
// at a time in that order. The threads live as long as the process.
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
            if (m_stopped) return;
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
    }

    // Takes no further task, drops the queued ones and waits for those running.
    void stop()
    {
        std::deque<std::function<void()>> dropped;
        std::unique_lock lock(m_mutex);
        m_stopped = true;
        dropped.swap(m_tasks);
        m_idle.wait(lock, [&] { return m_running == 0; });
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_tasks.empty(); });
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

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    int m_running = 0;
    bool m_stopped = false;
};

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

}  // namespace orvanta::commands
