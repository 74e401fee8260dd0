#pragma once
#include "ui/icon.h"
#include "ui/language.h"
#include "ui/primitives/rows.h"
#include <functional>
#include <optional>

namespace qm::ui {

// Tile colour: brand draws violet, danger red, warning amber.
enum class EmptyTone { brand, danger, warning };

// The block shown when a list has nothing to show.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    struct Options {
        Icon icon = {};
        Text title = {};
        std::optional<Text> text = {};
        std::optional<Text> actionLabel = {};
        std::function<void()> onAction = {};
        EmptyTone tone = EmptyTone::brand;
    };
    explicit EmptyState(Options options, QWidget *parent = nullptr);

    bool hasAction() const { return m_action != nullptr; }
    bool hasText() const { return m_hasText; }

private:
    QWidget *m_action = nullptr;
    bool m_hasText = false;
};

// A titled block: optional eyebrow, the title and an action link, then the children.
class Section : public VCol {
    Q_OBJECT
public:
    struct Options {
        std::optional<Text> eyebrow = {};
        Text title = {};
        std::optional<Text> actionLabel = {};
        std::function<void()> onAction = {};
    };
    Section(Options options, const QList<QWidget *> &children, QWidget *parent = nullptr);
    bool hasAction() const { return m_action != nullptr; }

private:
    QWidget *m_action = nullptr;
};

} // namespace qm::ui
