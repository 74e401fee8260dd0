#pragma once
#include "core/tone.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/primitives/app_badge.h"
#include <QCoro/QCoroTask>
#include <optional>

namespace qm::ui {

// The mark with the product word "Quill" + "mor" (the second part in cyan).
class BrandRow : public QWidget {
    Q_OBJECT
public:
    explicit BrandRow(qreal size = 34, QWidget *parent = nullptr);
};

// The tone of a severity: "critical" danger, "serious" and "warning" warning, "info" info,
// anything else neutral (exact comparison).
Tone severityTone(const QString &severity);
// The tone of a plan: "agency" magenta, "pro" violet, "starter" cyan, else neutral.
Tone planTone(const QString &plan);

// An AppBadge with the severity's tone and the text of "severity." + severity.
class SeverityBadge : public AppBadge {
    Q_OBJECT
public:
    explicit SeverityBadge(const QString &severity, QWidget *parent = nullptr);
};

// A glowing dot in the severity's tone.
class SeverityDot : public Dot {
    Q_OBJECT
public:
    explicit SeverityDot(const QString &severity, QWidget *parent = nullptr);
};

// The plan in upper case, in the plan's tone.
BadgeFace planFace(const QString &plan);
class PlanBadge : public AppBadge {
    Q_OBJECT
public:
    explicit PlanBadge(const QString &plan, QWidget *parent = nullptr);
    void setPlan(const QString &plan);
};

// The header of the tab pages: eyebrow, title and subtitle on the left, a view on the right.
class Header : public QWidget {
    Q_OBJECT
public:
    Header(std::optional<Text> eyebrow, Text title, std::optional<Text> subtitle, QWidget *trailing, QWidget *parent = nullptr);

private:
    int m_offset = 0;
};

// The gradient bar under page titles: `width` × 4, 6 px below what stands above it.
class Underline : public KitWidget {
    Q_OBJECT
public:
    explicit Underline(qreal width, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_width;
};

} // namespace qm::ui
