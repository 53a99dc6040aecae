/*
 * Keeps the handlers of a signal in one list that the signal owns and its subscriptions reach
 * through weak pointers. An id links a subscription to its entry, and either side can go first:
 * once the list is gone, Unsubscribe has nothing to remove and Active is false.
 */
#include "adnet/ad_signal.h"

#include <algorithm>

namespace adnet {

struct Subscription::Handlers {
    struct Entry {
        int id;
        // Shared so that the copy made by Emit keeps a handler's function alive while it runs,
        // even if it unsubscribes itself.
        std::shared_ptr<AdHandler> handler;
    };
    std::vector<Entry> entries;
    // Starts at 1, leaving 0 to mean no subscription.
    int nextId = 1;
};

Subscription::Subscription(Subscription&& other) noexcept
    : m_handlers(std::move(other.m_handlers)), m_id(std::exchange(other.m_id, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Without this the old entry would stay in the list with nothing left to remove it.
        Unsubscribe();
        m_handlers = std::move(other.m_handlers);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

Subscription::~Subscription() { Unsubscribe(); }

void Subscription::Unsubscribe() {
    if (auto handlers = m_handlers.lock())
        std::erase_if(handlers->entries, [&](const Handlers::Entry& entry) { return entry.id == m_id; });
    m_handlers.reset();
    m_id = 0;
}

bool Subscription::Active() const {
    auto handlers = m_handlers.lock();
    return handlers && std::any_of(handlers->entries.begin(), handlers->entries.end(),
                                   [&](const Handlers::Entry& entry) { return entry.id == m_id; });
}

AdSignal::AdSignal() : m_handlers(std::make_shared<Subscription::Handlers>()) {}

Subscription AdSignal::Subscribe(AdHandler handler) {
    const int id = m_handlers->nextId++;
    m_handlers->entries.push_back({id, std::make_shared<AdHandler>(std::move(handler))});
    return Subscription(m_handlers, id);
}

void AdSignal::Emit(const AdEvent& event) const {
    // A handler may subscribe, unsubscribe or drop the ad itself: work on a copy and
    // keep the handler list alive through the loop.
    const std::shared_ptr<Subscription::Handlers> keep = m_handlers;
    const std::vector<Subscription::Handlers::Entry> snapshot = keep->entries;
    for (const auto& entry : snapshot) {
        // Checked against the live list each time. With handlers 1, 2 and 3, if 1 drops 2 and adds
        // 4, this emission runs 1 and 3; 4 waits for the next.
        const bool stillThere = std::any_of(keep->entries.begin(), keep->entries.end(),
                                            [&](const auto& e) { return e.id == entry.id; });
        if (stillThere) (*entry.handler)(event);
    }
}

int AdSignal::HandlerCount() const { return static_cast<int>(m_handlers->entries.size()); }

}  // namespace adnet
