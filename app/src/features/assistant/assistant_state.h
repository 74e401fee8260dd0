#pragma once
#include "core/api/json_rows.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

// One chat message. An assistant answer's content is Markdown; an error message holds
// plain text, and only answers carry a meta line.
struct AsMsg {
    QString role; // "user" or "assistant"
    QString content;
    std::optional<QString> meta;
    bool error = false;

    static AsMsg user(QString text) { return {QStringLiteral("user"), std::move(text), std::nullopt, false}; }
    static AsMsg failure(QString text) { return {QStringLiteral("assistant"), std::move(text), std::nullopt, true}; }

    // {"role", "content", "meta" (null when none), "error"}
    QJsonObject toJson() const;
    static AsMsg fromJson(const QJsonObject &json);
    // The same of row `i`, its members decoded alone.
    static AsMsg fromRow(const api::JsonRows &rows, int i);
    // The members a message is read from: for a scan to note.
    static QStringList members();

    bool operator==(const AsMsg &) const = default;
};

// A service model offered in the model picker.
struct AsModel {
    QString id;
    QString label;
    bool isDefault = false;
    bool operator==(const AsModel &) const = default;
};

// A site offered in the site picker.
struct AsSite {
    QString id;
    QString domain;
    bool operator==(const AsSite &) const = default;
};

// The assistant's configuration from the service.
struct AsConfig {
    bool readOnly = false; // the agent may not write
    QList<AsModel> models;
    QList<AsSite> sites;
    QStringList commands;

    // The commands offered when the service names none.
    static QStringList defaultCommands();
    // The GET "assistant" reply, read leniently.
    static AsConfig fromJson(const QJsonObject &json);

    bool operator==(const AsConfig &) const = default;
};

// What AssistantState::copyWith changes; an absent field keeps its value (so `config`
// cannot go back to absent through it). Outside the state: a nested type could not be the
// defaulted argument of copyWith with these member initialisers.
struct AssistantChanges {
    std::optional<QList<AsMsg>> messages = {};
    std::optional<bool> busy = {};
    std::optional<QStringList> steps = {};
    std::optional<AsConfig> config = {};
    std::optional<QString> model = {};
    std::optional<QString> site = {};
    std::optional<QString> engine = {};
    std::optional<bool> claudeAvailable = {};
};

// The chat of the current organisation. Deliberately without equality: every assignment
// tells the listeners, also one that changes nothing.
struct AssistantState {
    QList<AsMsg> messages; // oldest first
    bool busy = false;     // a run is going
    QStringList steps;     // tool labels of the running turn
    std::optional<AsConfig> config;
    QString model;                             // chosen service model; empty for none
    QString site;                              // chosen site; empty for all sites
    QString engine = QStringLiteral("claude"); // "server" or "claude"
    bool claudeAvailable = false;

    using Changes = AssistantChanges;
    AssistantState copyWith(Changes changes = {}) const;

    // The site the configuration offers under `site`; none without configuration or match.
    std::optional<AsSite> chosenSite() const;
    std::optional<AsModel> chosenModel() const;
};

} // namespace qm
