/*
 * Mirrors one provider into a caller's bool, with an absent value counting as no right to write.
 */
#include "features/shared/can_write.h"
#include "core/auth/store.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"

namespace qm::screens {

bool canWrite() { return providers::appContainer->read(store::canWriteProvider).valueOr(false); }

void followCanWrite(state::Watcher &watcher, bool &value, std::function<void()> onChange)
{
    value = canWrite();
    // `value` is captured by reference, so it must live as long as this watch does.
    watcher.watch(store::canWriteProvider, [&value, onChange = std::move(onChange)](const state::AsyncValue<bool> &v) {
        const bool next = v.valueOr(false);
        if (next == value)
            return;
        value = next;
        onChange();
    });
}

} // namespace qm::screens
