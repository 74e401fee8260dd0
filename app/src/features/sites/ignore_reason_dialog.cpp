#include "features/sites/ignore_reason_dialog.h"
#include "core/i18n.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/metrics.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qm::sites {

namespace {

using ui::Text;

class ReasonBox : public ui::KitWidget {
public:
    bool paintsSurface() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.line, 1));
        p.setBrush(t.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 23.5, 23.5);
    }
};

} // namespace

IgnoreReasonDialog::IgnoreReasonDialog(QWidget *host) : ui::Overlay(host)
{
    auto *box = new ReasonBox;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(16);
    col->addWidget(new ui::AppText(Text::tr(QStringLiteral("issues.ignoreAll")), ui::TextVariant::heading));
    col->addWidget((new ui::AppText(Text::tr(QStringLiteral("issues.ignoreAllConfirm")), ui::TextVariant::body))->setMuted());
    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    actions->addStretch(1);
    const auto action = [this](const char *key, std::optional<QString> reason) {
        return new ui::AppButton(Text::tr(QString::fromLatin1(key)), ui::ButtonVariant::ghost, ui::ButtonSize::sm,
                                 [this, reason] { finish(reason); });
    };
    auto *cancel = action("common.cancel", std::nullopt);
    actions->addWidget(cancel);
    actions->addWidget(action("issues.falsePositive", QStringLiteral("false_positive")));
    actions->addWidget(action("issues.accepted", QStringLiteral("accepted")));
    col->addLayout(actions);
    setPanel(box);
    open();
    cancel->setFocus(Qt::OtherFocusReason);
}

// Going away any other way (the window closing) answers nothing.
IgnoreReasonDialog::~IgnoreReasonDialog() { m_result.complete(std::nullopt); }

QString IgnoreReasonDialog::accessibleText() const { return i18n::tr(QStringLiteral("issues.ignoreAll")); }

void IgnoreReasonDialog::placePanel()
{
    QWidget *box = panel();
    const int w = std::clamp(width() - 80, 280, 560);
    box->setFixedWidth(w);
    const int h = box->heightForWidth(w) > 0 ? box->heightForWidth(w) : box->sizeHint().height();
    box->setGeometry((width() - w) / 2, std::max(20, (height() - h) / 2), w, h);
}

void IgnoreReasonDialog::finish(std::optional<QString> reason)
{
    if (m_result.isDone())
        return;
    m_result.complete(std::move(reason));
    hide();
    deleteLater();
}

QCoro::Task<std::optional<QString>> ignoreReasonDialog(QWidget *context)
{
    QWidget *host = feedback::overlayHostFor(context);
    if (!host)
        co_return std::nullopt;
    auto *dialog = new IgnoreReasonDialog(host);
    const auto result = dialog->result();
    co_return co_await result.wait();
}

} // namespace qm::sites
