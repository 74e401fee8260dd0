/*
 * Gives decoded work items typed getters in place of string keys at the call sites. The classes
 * add no fields to models::View, so copying one only shares its JSON object. TasksResult hands out
 * the task, content and post views, while Lead and Report are built directly from an object.
 * Members without a getter stay reachable through json().
 */
#pragma once
#include "core/api/models_view.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Views of the to-do list, content drafts, social posts, leads and reports.
namespace qm {

// The inherited constructor accepts any object, even {}, without a check; wrapAll relies on it to
// build each element.
class TaskItem : public models::View {
public:
    using View::View;
    QString group() const;
    qint64 impact() const;
    QString site() const;
    QString workspace() const;
    QString dueAt() const;
    std::optional<QString> description() const;
};

class ContentItem : public models::View {
public:
    using View::View;
    std::optional<QString> siteId() const;
    QString type() const;
    QString status() const;
    std::optional<QString> error() const;
    std::optional<QString> excerpt() const;
    std::optional<QString> metaDescription() const;
    QStringList targetKeywords() const;
    // None and 0 are different answers here, so test the optional before using the number.
    std::optional<qint64> wordCount() const;
    // "eeat" then "score"; none when "eeat" is no object.
    std::optional<double> eeatScore() const;
    std::optional<QString> scheduledFor() const;
    std::optional<QString> publishedUrl() const;
    std::optional<QString> prUrl() const;
};

class SocialPost : public models::View {
public:
    using View::View;
    QString kind() const;
    QString text() const;
    std::optional<QString> account() const;
    std::optional<QString> imageUrl() const;
    std::optional<QString> permalink() const;
    // Unlike the two times below, this has no none to test for.
    QString createdAt() const;
    std::optional<QString> scheduledAt() const;
    std::optional<QString> publishedAt() const;
};

// The to-do document of one status.
class TasksResult : public models::View {
public:
    using View::View;
    // Returned by value: the list and its views stay valid after this result is gone.
    QList<TaskItem> tasks() const;
    QList<ContentItem> content() const;
    QList<SocialPost> social() const;
};

class Lead : public models::View {
public:
    using View::View;
    QString query() const;
    QString status() const;
    std::optional<QString> address() const;
    std::optional<QString> phone() const;
    std::optional<QString> email() const;
    std::optional<QString> website() const;
    std::optional<QString> notes() const;
    std::optional<double> rating() const;
    std::optional<qint64> reviews() const;
    std::optional<double> siteScore() const;
    std::optional<QString> siteStatus() const;
};

class Report : public models::View {
public:
    using View::View;
    std::optional<QString> siteId() const;
    qint64 days() const;
};

} // namespace qm
