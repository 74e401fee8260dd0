#pragma once
#include "fuzz_targets.h"
#include <QJsonObject>

namespace qmfuzz {
// Builds every view class of the models over the object and calls each getter (generated
// from the model headers by gen_view_calls.py). Gives the number of getters called.
int callAllViews(const QJsonObject &o);
} // namespace qmfuzz
