#pragma once
// A real HTTP server on 127.0.0.1 for provider tests: it records every
// request and answers with whatever the test set. Handlers that stall wait on
// a gate the test (or the server's end) opens, never on a clock.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "services/provider/http_client.hpp"

namespace orvanta::test {

struct SeenRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;

    std::string header(std::string const& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string{} : it->second;
    }
    bool has_header(std::string const& name) const { return headers.contains(name); }
};

// Opened once; waiting is bounded only by the test's own end.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

template <typename Server = httplib::Server>
class BasicLocalServer {
public:
    using Handler = std::function<void(httplib::Request const&, httplib::Response&)>;

    template <typename... Args>
    explicit BasicLocalServer(Args&&... args) : m_server(std::forward<Args>(args)...)
    {
        auto handle = [this](httplib::Request const& request, httplib::Response& response) {
            Handler handler;
            {
                std::lock_guard lock(m_mutex);
                m_seen.push_back({request.method, request.path, request.body, request.headers});
                handler = m_handler;
            }
            m_arrived.open();
            if (handler) handler(request, response);
        };
        m_server.Get(".*", handle);
        m_server.Post(".*", handle);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("cannot bind a local test server");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();  // so that stop() cannot be missed
    }

    ~BasicLocalServer()
    {
        m_release.open();
        m_server.stop();
        m_thread.join();
    }

    std::string base(std::string_view scheme = "http") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port);
    }

    void on_request(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }

    // Every request answers `status` with `body`.
    void answer(int status, std::string body, std::string content_type = "application/json")
    {
        on_request([=](httplib::Request const&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, content_type);
        });
    }

    // Requests wait before any byte of the answer is sent.
    void stall_before_headers()
    {
        on_request([this](httplib::Request const&, httplib::Response& response) {
            m_release.wait();
            response.status = 200;
            response.set_content("{}", "application/json");
        });
    }

    // The status line and headers go out (announcing 100 bytes), then a
    // first piece of the body, then the answer waits.
    void stall_after_headers(int status)
    {
        on_request([this, status](httplib::Request const&, httplib::Response& response) {
            response.status = status;
            response.set_content_provider(100, "application/json", [this](size_t, size_t, httplib::DataSink& sink) {
                sink.write("{\"partial\":", 11);
                m_release.wait();
                return false;
            });
        });
    }

    // Answers `status` with a body that does not end: pieces go out until the
    // client stops reading, or until `limit` bytes, so the server stops by itself.
    void endless_body(int status, size_t limit)
    {
        on_request([status, limit](httplib::Request const&, httplib::Response& response) {
            response.status = status;
            response.set_chunked_content_provider("text/plain", [limit](size_t offset, httplib::DataSink& sink) {
                static std::string const piece(size_t{64} << 10, 'x');
                if (offset >= limit) {
                    sink.done();
                    return true;
                }
                return sink.write(piece.data(), piece.size());
            });
        });
    }

    std::vector<SeenRequest> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    Gate& arrived() { return m_arrived; }  // opened by the first request
    Gate& release() { return m_release; }  // lets stalled handlers finish

private:
    Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    Handler m_handler;
    std::vector<SeenRequest> m_seen;
    Gate m_arrived;
    Gate m_release;
};

using LocalServer = BasicLocalServer<>;

// Shortens the client's total time limit for one test.
class ShortTimeout {
public:
    explicit ShortTimeout(std::chrono::milliseconds timeout) : m_saved(provider::http::request_timeout())
    {
        provider::http::set_request_timeout(timeout);
    }
    ~ShortTimeout() { provider::http::set_request_timeout(m_saved); }

private:
    std::chrono::milliseconds m_saved;
};

}  // namespace orvanta::test
