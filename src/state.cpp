/*
 * DbMutex::lock takes the mutex and, unless the mutex is poisoned, moves the lock and the
 * connection into a DbGuard that holds both until it is destroyed. A guard destroyed while more
 * exceptions are in flight than when it was built poisons its owner.
 */
#include "state.hpp"

#include <exception>

namespace orvanta {

static constexpr char const* POISON_TEXT = "poisoned lock: another task failed inside";

DbGuard::DbGuard(DbMutex& owner, std::unique_lock<std::mutex> lock, db::Connection& connection)
    : m_owner(&owner), m_lock(std::move(lock)), m_connection(&connection),
      m_exceptions_at_entry(std::uncaught_exceptions())
{
}

DbGuard::DbGuard(DbGuard&& other) noexcept
    : m_owner(other.m_owner), m_lock(std::move(other.m_lock)), m_connection(other.m_connection),
      m_exceptions_at_entry(other.m_exceptions_at_entry)
{
    // A null owner keeps the moved-from guard from poisoning the mutex.
    other.m_owner = nullptr;
}

DbGuard::~DbGuard()
{
    if (m_owner && m_lock.owns_lock() && std::uncaught_exceptions() > m_exceptions_at_entry) m_owner->poison();
}

Result<DbGuard> DbMutex::lock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_poisoned) return fail(AppError::custom(POISON_TEXT));
    return DbGuard(*this, std::move(lock), *m_connection);
}

}  // namespace orvanta
