/*
 * Maps the user's locale environment variables to a Windows locale identifier through a fixed
 * table of names, falling back to US English.
 */
#include "win32/locale.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

const unsigned int us_english = 0x0409;

struct Locale {
	const char *name;
	unsigned int lcid;
};

const Locale locales[] = {
	{"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
	{"de_LI", 0x1407},
	{"el_GR", 0x0408},
	{"en_US", 0x0409}, {"en_GB", 0x0809},
	{"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A},
	{"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A},
	{"es_PE", 0x280A}, {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A},
	{"es_UY", 0x380A}, {"es_PY", 0x3C0A}, {"es_BO", 0x400A}, {"es_SV", 0x440A},
	{"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A},
	{"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
	{"fr_LU", 0x140C},
	{"ko_KR", 0x0412},
	{"nl_NL", 0x0413}, {"nl_BE", 0x0813},
	{"pl_PL", 0x0415},
	{"pt_BR", 0x0416}, {"pt_PT", 0x0816},
	{"ru_RU", 0x0419},
};

std::string user_locale()
{
	// The first non-empty variable wins, so an empty LC_ALL falls through to LC_MESSAGES. When all
	// three are unset or empty, the result is an empty string.
	const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
	for (const char *name : names) {
		const char *value = getenv(name);
		if (value && value[0]) {
			return value;
		}
	}
	return "";
}

} // namespace

unsigned int user_default_lcid()
{
	// language_TERRITORY, before any ".codeset" or "@modifier".
	std::string locale = user_locale();
	// "de_DE.UTF-8" becomes "de_DE" and "fr_FR@euro" becomes "fr_FR"; with neither '.' nor '@',
	// find_first_of returns npos and the whole string is kept.
	locale = locale.substr(0, locale.find_first_of(".@"));
	for (const Locale &l : locales) {
		if (locale == l.name) {
			return l.lcid;
		}
	}
	// Matching is exact and case-sensitive, so "C", an empty locale or "en_us" all end up here.
	return us_english;
}

} // namespace platform
