#pragma once
// The reactive state container: cells, families, notifier cells, the container and the
// widgets' watcher.
#include "core/state/async_value.h"
#include "core/state/container.h"
#include "core/state/family.h"
#include "core/state/keep_alive_link.h"
#include "core/state/notifier.h"
#include "core/state/options.h"
#include "core/state/provider.h"
#include "core/state/ref.h"
#include "core/state/subscription.h"
#include "core/state/watcher.h"
