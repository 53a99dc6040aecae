#pragma once
// An event of an ad that handlers subscribe to. A subscription ends when its
// Subscription is dropped, so a handler never outlives the behaviour that keeps it;
// a signal may go first (its subscriptions then end with it).

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "adnet/ad_event.h"

namespace adnet {

using AdHandler = std::function<void(const AdEvent&)>;

class AdSignal;

/// Keeps one handler subscribed; move-only. Dropping it unsubscribes.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    /// Ends it now; nothing happens when it already ended.
    void Unsubscribe();
    bool Active() const;

private:
    friend class AdSignal;
    struct Handlers;
    Subscription(std::weak_ptr<Handlers> handlers, int id) : m_handlers(std::move(handlers)), m_id(id) {}
    std::weak_ptr<Handlers> m_handlers;
    int m_id = 0;
};

class AdSignal {
public:
    AdSignal();
    /// Subscribes a handler until the returned Subscription is dropped.
    [[nodiscard]] Subscription Subscribe(AdHandler handler);
    /// Calls every handler subscribed when the emission began, in subscription
    /// order; a handler unsubscribed by an earlier one is skipped.
    void Emit(const AdEvent& event) const;
    int HandlerCount() const;

private:
    std::shared_ptr<Subscription::Handlers> m_handlers;
};

}  // namespace adnet
