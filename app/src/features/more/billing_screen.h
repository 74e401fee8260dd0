#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"

namespace qm {

// The organisation's plan, its renewal, the use of each quota and the plan's features.
// Display only: the plan is changed on the web dashboard.
class BillingScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit BillingScreen(QWidget *parent = nullptr);

private:
    QString m_orgName;
};

namespace more {
// used ÷ limit in percent, clamped to 0..100; 0 without a positive limit.
double usagePercent(double used, double limit);
// Danger from 90 %, warning from 70 %, else primary.
QColor AppTheme::*usageColor(double percent);
// The status line of the plan card, with its period suffix.
QString billingStatus(const QJsonObject &billing);
// "billing.kind." + kind when the bundles have it, else the kind as sent.
QString usageKindLabel(const QString &kind);
} // namespace more

} // namespace qm
