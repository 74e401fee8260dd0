#pragma once
#include "core/i18n.h"
#include "ui/kit_widget.h"
#include <QJsonObject>
#include <QString>
#include <optional>

namespace qm {

namespace data_source {

// The address of the data provider's web app, where its account is verified and topped up.
extern const QString dfsAppUrl;

// What the strip says for a status object; none when nothing is drawn.
struct BannerText {
    QString message;     // translation key
    i18n::Params params; // "code" for the failing message
    QString linkLabel;   // translation key
    QString url;         // what the link opens
};
std::optional<BannerText> bannerFor(const QJsonObject &dataSource);

} // namespace data_source

// The warning strip of the keyword and backlink data source: invisible while the source
// works (or nothing is known), otherwise what is wrong and one link to where it is put right.
class DataSourceBanner : public ui::KitWidget {
    Q_OBJECT
public:
    explicit DataSourceBanner(QJsonObject dataSource, QWidget *parent = nullptr);

    const std::optional<data_source::BannerText> &shown() const { return m_text; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<data_source::BannerText> m_text;
};

} // namespace qm
