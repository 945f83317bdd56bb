#include "logging.hpp"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include <spdlog/details/os.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace orvanta::log {

namespace {

constexpr size_t MAX_FILE_SIZE = 40000;
// A record in the file is cut to this many bytes (its line break included),
// so that one long message neither breaks the file's cap nor fills it alone.
constexpr size_t MAX_RECORD_SIZE = 8000;
constexpr std::string_view CUT_MARK = "…";
constexpr char const* LOG_FILE_NAME = "orvanta.log";
// [date][time][target][LEVEL] message, in UTC.
constexpr char const* LINE_PATTERN = "[%Y-%m-%d][%H:%M:%S][%n][%*] %v";

// The level in capitals as the log file shows it: "WARN", "ERROR", ...
class LevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(spdlog::details::log_msg const& msg, std::tm const&, spdlog::memory_buf_t& dest) override
    {
        std::string_view name = level_text(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }

private:
    static std::string_view level_text(spdlog::level::level_enum level)
    {
        switch (level) {
        case spdlog::level::trace: return "TRACE";
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return "INFO";
        case spdlog::level::warn: return "WARN";
        case spdlog::level::err:
        case spdlog::level::critical: return "ERROR";
        default: return "OFF";
        }
    }
};

// The line format, with records longer than MAX_RECORD_SIZE cut at a
// character boundary and marked with "…".
class CappedFormatter final : public spdlog::formatter {
public:
    explicit CappedFormatter(std::unique_ptr<spdlog::formatter> inner) : m_inner(std::move(inner)) {}

    void format(spdlog::details::log_msg const& msg, spdlog::memory_buf_t& dest) override
    {
        size_t const start = dest.size();
        m_inner->format(msg, dest);
        if (dest.size() - start <= MAX_RECORD_SIZE) return;
        std::string_view const eol = spdlog::details::os::default_eol;
        size_t keep = MAX_RECORD_SIZE - CUT_MARK.size() - eol.size();
        // Back to the first byte of a character, so that no sequence is split.
        while (keep > 0 && (static_cast<unsigned char>(dest[start + keep]) & 0xC0) == 0x80) --keep;
        dest.resize(start + keep);
        dest.append(CUT_MARK.data(), CUT_MARK.data() + CUT_MARK.size());
        dest.append(eol.data(), eol.data() + eol.size());
    }
    std::unique_ptr<spdlog::formatter> clone() const override
    {
        return std::make_unique<CappedFormatter>(m_inner->clone());
    }

private:
    std::unique_ptr<spdlog::formatter> m_inner;
};

std::unique_ptr<spdlog::formatter> make_formatter()
{
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
    formatter->add_flag<LevelFlag>('*').set_pattern(LINE_PATTERN);
    return formatter;
}

std::shared_ptr<spdlog::sinks::sink> with_format(std::shared_ptr<spdlog::sinks::sink> sink)
{
    sink->set_formatter(make_formatter());
    return sink;
}

std::shared_ptr<spdlog::sinks::sink> with_capped_format(std::shared_ptr<spdlog::sinks::sink> sink)
{
    sink->set_formatter(std::make_unique<CappedFormatter>(make_formatter()));
    return sink;
}

// Every target logger writes through this one sink, so init() can redirect
// all of them, including those created before it ran.
struct Registry {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sink = [] {
        auto sink = std::make_shared<spdlog::sinks::dist_sink_mt>();
        sink->add_sink(with_format(std::make_shared<spdlog::sinks::stderr_sink_mt>()));
        return sink;
    }();
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
};

Registry& registry()
{
    static Registry* instance = new Registry();  // lives until exit, so logging in static destructors is safe
    return *instance;
}

}  // namespace

void init(std::filesystem::path const& log_dir)
{
    std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks;
    sinks.push_back(with_format(std::make_shared<spdlog::sinks::stdout_sink_mt>()));
    std::string file_problem;
    try {
        std::error_code error;
        std::filesystem::create_directories(log_dir, error);
        if (error) throw spdlog::spdlog_ex(error.message());
        // Page and program records may quote business data: owner-only.
        std::filesystem::permissions(log_dir, std::filesystem::perms::owner_all, error);
        // No rotated copies: when the file would grow past the cap it starts again empty.
        auto const file = log_dir / LOG_FILE_NAME;
        sinks.push_back(with_capped_format(
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), MAX_FILE_SIZE, 0)));
        ::chmod(file.c_str(), 0600);
    } catch (spdlog::spdlog_ex const& e) {
        file_problem = e.what();
    }
    registry().sink->set_sinks(std::move(sinks));
    if (!file_problem.empty()) target(TARGET_LIB).warn("日志文件不可用，仅输出到标准输出: {}", file_problem);
}

spdlog::logger& target(std::string_view name)
{
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto found = reg.loggers.find(name);
    if (found != reg.loggers.end()) return *found->second;
    auto logger = std::make_shared<spdlog::logger>(std::string(name), reg.sink);
    logger->set_level(spdlog::level::warn);
    // Warnings are rare and matter most right before a stop: write them through at once.
    logger->flush_on(spdlog::level::warn);
    return *reg.loggers.emplace(std::string(name), std::move(logger)).first->second;
}

}  // namespace orvanta::log
