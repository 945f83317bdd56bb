/*
 * Builds each test's application in its temporary directory and drives commands through the real
 * dispatcher. `call` is the hub: `call_text` parses first, and `ok` and `err` add an expectation
 * on the answer's outcome. Every command answers through a callback, so `call` waits on a promise
 * that the callback fulfils.
 */
#include "support/app_fixture.hpp"

#include <future>

#include "database/query_indexes.hpp"
#include "database/schema.hpp"
#include "ipc/json.hpp"
#include "support/succeeded.hpp"

namespace orvanta::test {

AppFixture::AppFixture()
{
    // Migrations and query indexes run on this connection before it moves into `AppState`, so
    // every test starts on a fully prepared database.
    auto connection = value_of(db::open(m_dir.path() / "app.db"));
    value_of(schema::run_migrations(*connection));
    value_of(schema::ensure_query_indexes(*connection));
    // A fixed 32-byte key, every byte 7, so the vault is the same in every run.
    std::array<uint8_t, 32> key{};
    key.fill(7);
    m_state = std::make_unique<AppState>(CredentialVault::from_key(key), std::move(connection), m_dir.path());
    m_context = commands::Context{m_state.get(), commands::AppHandle{m_dir.path()}, {}};
}

commands::Answer AppFixture::call(std::string_view name, commands::Json const& args)
{
    std::promise<commands::Answer> answered;
    auto future = answered.get_future();
    int answers = 0;
    // The callback counts its answers. A second `set_value` on the same promise would throw
    // `std::future_error`, and the count lets the test report anything but exactly one answer.
    bool found = commands::dispatch(m_context, name, args, [&](commands::Answer answer) {
        ++answers;
        answered.set_value(std::move(answer));
    });
    // An unknown command never calls back, so the fixture returns a rejection itself rather than
    // waiting on the future forever.
    if (!found) return {false, commands::Json(fmt::format("Command {} not found", name))};
    auto answer = future.get();
    EXPECT_EQ(answers, 1);
    return answer;
}

commands::Answer AppFixture::call_text(std::string_view name, std::string_view payload)
{
    return call(name, value_of(ipc::parse_payload(payload)));
}

commands::Json AppFixture::ok(std::string_view name, commands::Json const& args)
{
    auto answer = call(name, args);
    EXPECT_TRUE(answer.ok) << name << " rejected: " << answer.json().dump();
    return answer.json();
}

commands::Json AppFixture::err(std::string_view name, commands::Json const& args)
{
    auto answer = call(name, args);
    EXPECT_FALSE(answer.ok) << name << " resolved: " << answer.json().dump();
    return answer.json();
}

db::Connection& AppFixture::connection()
{
    auto guard = lock_db(m_state->db);
    // Failing to lock throws, which ends the test with the lock's error.
    if (!guard) throw std::runtime_error(guard.error().debug());
    return **guard;
}

commands::Json payload(std::string_view code, std::string_view message)
{
    commands::Json object = commands::Json::object();
    object["code"] = code;
    object["message"] = message;
    return object;
}

}  // namespace orvanta::test
