#pragma once
#include "core/state/container.h"
#include <QString>
#include <memory>

namespace qm::providers {

// A container field that may be assigned once; reading it before, or assigning it again,
// is an error naming the field.
class ContainerField {
public:
    explicit ContainerField(QString name);
    ~ContainerField();
    ContainerField(const ContainerField &) = delete;
    ContainerField &operator=(const ContainerField &) = delete;

    // Throws std::logic_error when already assigned.
    ContainerField &operator=(std::unique_ptr<state::Container> container);

    bool isInitialised() const { return m_container != nullptr; }
    // Throws std::logic_error when not yet assigned.
    state::Container &get() const;
    state::Container *operator->() const { return &get(); }
    state::Container &operator*() const { return get(); }

private:
    QString m_name;
    std::unique_ptr<state::Container> m_container;
};

// The application's one container, created by main::main. It lives until the process ends.
extern ContainerField &appContainer;

} // namespace qm::providers
