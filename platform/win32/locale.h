#ifndef QEL_PLATFORM_LOCALE_H
#define QEL_PLATFORM_LOCALE_H

// Stands in for the user's default locale identifier: the first non-empty of
// LC_ALL, LC_MESSAGES and LANG, read as language_TERRITORY.
namespace platform {

// The identifier of the user's locale; US English for every locale this
// table does not know.
unsigned int user_default_lcid();

} // namespace platform

#endif
