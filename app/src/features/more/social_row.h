#pragma once
#include <QJsonObject>
#include <QWidget>

class QVBoxLayout;

namespace qm::ui {
class AppBadge;
class AppButton;
class AppText;
} // namespace qm::ui

namespace qm::more {

// A row of the social posts' list: a day's heading or a post's card, with empty space above
// it. The lazy list refills a row that scrolled away for another of the same parts.
class SocialRow : public QWidget {
    Q_OBJECT
public:
    // The heading of a day given as a date-time, `above` px below the row before.
    static SocialRow *heading(const QJsonValue &day, int above);
    // A post's card, 8 px below the row before; a writer approves or cancels a post in review.
    static SocialRow *post(const QJsonObject &post, bool canWrite);

    // Shows another heading or post; false when that one's row has other parts (built anew then).
    bool refillHeading(const QJsonValue &day, int above);
    bool refillPost(const QJsonObject &post, bool canWrite);

private:
    explicit SocialRow(int shape);
    static int shapeOf(const QJsonObject &post, bool canWrite);
    void buildPost(const QJsonObject &post);
    void fillPost(const QJsonObject &post);

    int m_shape;
    QVBoxLayout *m_box;
    ui::AppText *m_caption = nullptr; // the heading's text, or the post's account
    ui::AppBadge *m_status = nullptr;
    ui::AppBadge *m_kind = nullptr;
    ui::AppText *m_when = nullptr;
    ui::AppText *m_text = nullptr;
    ui::AppText *m_error = nullptr;
    ui::AppButton *m_open = nullptr;
    ui::AppButton *m_approve = nullptr;
    ui::AppButton *m_reject = nullptr;
};

} // namespace qm::more
