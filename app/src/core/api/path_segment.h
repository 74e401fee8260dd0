#pragma once
#include <QString>

namespace qm::api {

// An id or code from the service or a route as exactly one segment of a request path
// ("sites/" + pathSegment(id) + "/crawl"): every character but letters, digits and "-._~"
// is percent-encoded as UTF-8. An empty id, and "." or ".." (which the URL layer would
// decode and resolve to another resource), give "": the caller sends nothing for them and
// offers no control that would, and Api refuses a path with an empty segment.
QString pathSegment(const QString &id);

// True when the path part (before "?") has an empty, "." or ".." segment.
bool hasBadSegment(const QString &path);

} // namespace qm::api
