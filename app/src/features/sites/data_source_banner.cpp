/*
 * Turns a data source's status object into a warning strip with one link, or into nothing.
 * bannerFor makes the decision once, in the constructor, and both the child widgets and the
 * painting follow that stored result. There is no way to change it afterwards, so a new status
 * needs a new banner.
 */
#include "features/sites/data_source_banner.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/links.h"
#include "ui/icon.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace qm {

namespace data_source {

const QString dfsAppUrl = QStringLiteral("https://app.dataforseo.com/");

std::optional<BannerText> bannerFor(const QJsonObject &ds)
{
    // The order of the checks matters. An empty object counts as nothing known, not as a failure,
    // and "connected" is looked at before the code, so an unconnected source gets the connect link
    // even when it also carries a code.
    if (ds.isEmpty() || models::jb(ds, QStringLiteral("ok")))
        return std::nullopt;
    if (!models::jb(ds, QStringLiteral("connected")))
        return BannerText{QStringLiteral("dataSource.notConnected"),
                          {},
                          QStringLiteral("dataSource.connect"),
                          links::webUrl(QStringLiteral("/integrations?open=dataforseo"))};
    const QJsonValue code = ds.value(QStringLiteral("code"));
    // Only the number counts as "not verified yet"; the same digits as text are a failure code.
    if (code.isDouble() && code.toDouble() == 40104)
        return BannerText{QStringLiteral("dataSource.unverified"), {}, QStringLiteral("dataSource.openDfs"), dfsAppUrl};
    // Text and numeric codes both end up as text here, and a code made only of blanks is treated
    // like a missing one.
    const QString codeText = models::textOf(code).trimmed();
    // Without a code the message has no brackets to fill.
    if (codeText.isEmpty())
        return BannerText{QStringLiteral("dataSource.failingNoCode"), {}, QStringLiteral("dataSource.openDfs"), dfsAppUrl};
    return BannerText{
        QStringLiteral("dataSource.failing"), {{QStringLiteral("code"), codeText}}, QStringLiteral("dataSource.openDfs"), dfsAppUrl};
}

} // namespace data_source

DataSourceBanner::DataSourceBanner(QJsonObject dataSource, QWidget *parent)
    : ui::KitWidget(parent), m_text(data_source::bannerFor(dataSource))
{
    // Returns before any child or layout exists; the zero fixed size keeps the widget from
    // claiming room of its own.
    if (!m_text) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    auto *icon = new ui::IconView(ui::Icon("warning_amber"), 20, &AppTheme::warning);
    auto *message = new ui::AppText(ui::Text::tr(m_text->message, m_text->params), ui::TextVariant::body);
    auto *label = (new ui::AppText(ui::Text::tr(m_text->linkLabel), ui::TextVariant::body))
                      ->setWeight(ui::TextWeight::semibold)
                      ->setColor(&AppTheme::primary);
    // Copied out so that the link's closure does not depend on the banner.
    const QString url = m_text->url;
    auto *link =
        new ui::Tappable(label, ui::Text::tr(m_text->linkLabel), [url] { async::detach(links::openWeb(url), QStringLiteral("sites")); });
    link->setCursor(Qt::PointingHandCursor);
    auto *texts = new ui::VCol({message, new ui::HRow({link}, 0)}, 4);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(texts, 1);
}

void DataSourceBanner::paintEvent(QPaintEvent *)
{
    if (!m_text)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fill and border are the same theme colour at 10% and 40% opacity, read on each paint.
    const QColor warning = th().warning;
    QColor fill = warning;
    fill.setAlphaF(0.10);
    QColor border = warning;
    border.setAlphaF(0.40);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the 1-pixel border inside the widget: at a width of 100 its
    // centre line runs from 0.5 to 99.5, so the stroke covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace qm
