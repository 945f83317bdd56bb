#include "commands/dispatch.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "logging.hpp"

namespace orvanta::commands {

namespace {

// A small pool for the network-bound commands. Its threads live as long as
// the process; a task blocked on the network never holds up the main loop.
class WorkerPool {
public:
    static WorkerPool& instance()
    {
        static auto* pool = new WorkerPool(4);  // never destroyed: workers may still be waiting at exit
        return *pool;
    }

    void post(std::function<void()> task)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
    }

private:
    explicit WorkerPool(int threads)
    {
        for (int i = 0; i < threads; ++i) std::thread([this] { work(); }).detach();
    }

    void work()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_tasks.empty(); });
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
};

// Runs one command; nothing thrown inside may leave the request unanswered.
Answer run_guarded(Command const& command, Context const& context, Payload const& payload)
{
    try {
        return command.run(context, payload);
    } catch (std::exception const& e) {
        log::target(log::TARGET_LIB).error("命令 {} 异常: {}", command.name, e.what());
        return {false, serialize_error_payload(make_error_payload(AppError::custom(e.what())))};
    } catch (...) {
        return {false, serialize_error_payload(make_error_payload(AppError::custom("unknown failure")))};
    }
}

}  // namespace

bool dispatch(Context const& context, std::string_view name, Payload payload, Responder responder)
{
    for (auto const& command : command_table()) {
        if (command.name != name) continue;
        if (command.mode == Mode::Async) {
            WorkerPool::instance().post(
                [&command, context, payload = std::move(payload), responder = std::move(responder)] {
                    responder(run_guarded(command, context, payload));
                });
        } else {
            responder(run_guarded(command, context, payload));
        }
        return true;
    }
    return false;
}

}  // namespace orvanta::commands
