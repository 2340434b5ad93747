#pragma once

#include <QIcon>

// Pictures drawn for the dialogs' buttons; each icon greys itself when its
// button is disabled.
namespace ButtonPictures {

// A green check mark (the login dialogs' OK).
QIcon checkMark();

} // namespace ButtonPictures
