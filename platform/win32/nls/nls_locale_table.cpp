/*
 * Holds one row of names, formats and code pages per locale and picks a row from environment text
 * or from a numeric identifier. Environment text is cut into language and country, then matched
 * against the ISO codes; an identifier is first tested for the special defaults, then matched by
 * language and sub-language. Both searches run from the top and take the first row that serves, so
 * row order is part of the behaviour. The rows are constant and live as long as the program, so
 * the references and pointers returned stay valid. Nothing is cached: the environment is consulted
 * anew whenever the user's locale is asked for.
 */
#include "platform/win32/nls/nls_locale_table.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/nls/nls.h"

namespace nls {
namespace {

// Expands to the bare twelve initialisers, so a row has to put its own braces around it.
#define EN_MONTHS "January", "February", "March", "April", "May", "June", "July", "August", "September", \
                  "October", "November", "December"
#define EN_ABBREV_MONTHS "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
// Sunday has to come first here and in each row's own day lists, because the lookup of day kinds
// rotates from that order.
#define EN_DAYS "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"
#define EN_ABBREV_DAYS "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"
// Joins each number with the suffix by literal concatenation, so the suffix must be a string
// literal: the Korean row gets plain "1" to "12" by passing an empty one.
#define NUMBERED_MONTHS(suffix) "1" suffix, "2" suffix, "3" suffix, "4" suffix, "5" suffix, "6" suffix, \
                                "7" suffix, "8" suffix, "9" suffix, "10" suffix, "11" suffix, "12" suffix

// The initialisers are positional and must follow the field order of LocaleData. The first row is
// the fallback for everything unknown, and the first row of a language stands for that language:
// en-US must stay ahead of en-GB. An empty pair of braces after the months leaves twelve null
// genitive names, meaning the plain names serve; Russian and Greek fill them in.
const LocaleData kLocales[] = {
    {0x0409, "en", "US", "ENU", "English", "United States", "English", "United States", 1, 1252, 437, false,
     ".", ",", ",", "/", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm:ss tt", "AM", "PM",
     {EN_MONTHS}, {}, {EN_ABBREV_MONTHS}, {EN_DAYS}, {EN_ABBREV_DAYS}},
    {0x0809, "en", "GB", "ENG", "English", "United Kingdom", "English", "United Kingdom", 44, 1252, 850, true,
     ".", ",", ",", "/", "dd/MM/yyyy", "dd MMMM yyyy", "HH:mm:ss", "AM", "PM",
     {EN_MONTHS}, {}, {EN_ABBREV_MONTHS}, {EN_DAYS}, {EN_ABBREV_DAYS}},
    {0x0407, "de", "DE", "DEU", "German", "Germany", "Deutsch", "Deutschland", 49, 1252, 850, true,
     ",", ".", ";", ".", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm:ss", "", "",
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
      "Dezember"},
     {},
     {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
     {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
     {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"}},
    {0x040C, "fr", "FR", "FRA", "French", "France", "français", "France", 33, 1252, 850, true,
     ",", "\u00A0", ";", "/", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm:ss", "", "",
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
      "décembre"},
     {},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
     {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
     {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."}},
    {0x0C0A, "es", "ES", "ESN", "Spanish", "Spain", "español", "España", 34, 1252, 850, true,
     ",", ".", ";", "/", "dd/MM/yyyy", "dddd, d' de 'MMMM' de 'yyyy", "H:mm:ss", "", "",
     {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
      "diciembre"},
     {},
     {"ene.", "feb.", "mar.", "abr.", "may.", "jun.", "jul.", "ago.", "sep.", "oct.", "nov.", "dic."},
     {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"},
     {"do.", "lu.", "ma.", "mi.", "ju.", "vi.", "sá."}},
    {0x0410, "it", "IT", "ITA", "Italian", "Italy", "italiano", "Italia", 39, 1252, 850, true,
     ",", ".", ";", "/", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm:ss", "", "",
     {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
      "novembre", "dicembre"},
     {},
     {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
     {"domenica", "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato"},
     {"dom", "lun", "mar", "mer", "gio", "ven", "sab"}},
    {0x0411, "ja", "JP", "JPN", "Japanese", "Japan", "日本語", "日本", 81, 932, 932, true,
     ".", ",", ",", "/", "yyyy/MM/dd", "yyyy'年'M'月'd'日'", "H:mm:ss", "午前", "午後",
     {NUMBERED_MONTHS("月")}, {}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
     {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"},
     {"日", "月", "火", "水", "木", "金", "土"}},
    {0x0804, "zh", "CN", "CHS", "Chinese", "China", "中文", "中国", 86, 936, 936, true,
     ".", ",", ",", "/", "yyyy/M/d", "yyyy'年'M'月'd'日'", "H:mm:ss", "上午", "下午",
     {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"},
     {},
     {NUMBERED_MONTHS("月")},
     {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
     {"周日", "周一", "周二", "周三", "周四", "周五", "周六"}},
    {0x0412, "ko", "KR", "KOR", "Korean", "Korea", "한국어", "대한민국", 82, 949, 949, true,
     ".", ",", ",", "-", "yyyy-MM-dd", "yyyy'년' M'월' d'일' dddd", "tt h:mm:ss", "오전", "오후",
     {NUMBERED_MONTHS("월")}, {}, {NUMBERED_MONTHS("")},
     {"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"},
     {"일", "월", "화", "수", "목", "금", "토"}},
    {0x0419, "ru", "RU", "RUS", "Russian", "Russia", "русский", "Россия", 7, 1251, 866, true,
     ",", "\u00A0", ";", ".", "dd.MM.yyyy", "d MMMM yyyy 'г.'", "H:mm:ss", "", "",
     {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь",
      "Декабрь"},
     {"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября", "ноября",
      "декабря"},
     {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"},
     {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"},
     {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"}},
    {0x0408, "el", "GR", "ELL", "Greek", "Greece", "Ελληνικά", "Ελλάδα", 30, 1253, 737, true,
     ",", ".", ";", "/", "d/M/yyyy", "dddd, d MMMM yyyy", "h:mm:ss tt", "πμ", "μμ",
     {"Ιανουάριος", "Φεβρουάριος", "Μάρτιος", "Απρίλιος", "Μάιος", "Ιούνιος", "Ιούλιος", "Αύγουστος",
      "Σεπτέμβριος", "Οκτώβριος", "Νοέμβριος", "Δεκέμβριος"},
     {"Ιανουαρίου", "Φεβρουαρίου", "Μαρτίου", "Απριλίου", "Μαΐου", "Ιουνίου", "Ιουλίου", "Αυγούστου",
      "Σεπτεμβρίου", "Οκτωβρίου", "Νοεμβρίου", "Δεκεμβρίου"},
     {"Ιαν", "Φεβ", "Μαρ", "Απρ", "Μαΐ", "Ιουν", "Ιουλ", "Αυγ", "Σεπ", "Οκτ", "Νοε", "Δεκ"},
     {"Κυριακή", "Δευτέρα", "Τρίτη", "Τετάρτη", "Πέμπτη", "Παρασκευή", "Σάββατο"},
     {"Κυρ", "Δευ", "Τρι", "Τετ", "Πεμ", "Παρ", "Σαβ"}},
    {0x040D, "he", "IL", "HEB", "Hebrew", "Israel", "עברית", "ישראל", 972, 1255, 862, true,
     ".", ",", ",", "/", "dd/MM/yyyy", "dddd dd MMMM yyyy", "HH:mm:ss", "AM", "PM",
     {"ינואר", "פברואר", "מרץ", "אפריל", "מאי", "יוני", "יולי", "אוגוסט", "ספטמבר", "אוקטובר", "נובמבר", "דצמבר"},
     {},
     {"ינו", "פבר", "מרץ", "אפר", "מאי", "יונ", "יול", "אוג", "ספט", "אוק", "נוב", "דצמ"},
     {"יום ראשון", "יום שני", "יום שלישי", "יום רביעי", "יום חמישי", "יום שישי", "שבת"},
     {"יום א", "יום ב", "יום ג", "יום ד", "יום ה", "יום ו", "שבת"}},
    {0x0C01, "ar", "EG", "ARE", "Arabic", "Egypt", "العربية", "مصر", 20, 1256, 720, true,
     ".", ",", ";", "/", "dd/MM/yyyy", "dd MMMM, yyyy", "hh:mm:ss tt", "ص", "م",
     {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"},
     {},
     {"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو", "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"},
     {"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت"},
     {"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت"}},
};

// Tied to the position of the en-US row: a row inserted before it would change the fallback and
// the system locale.
const LocaleData& english() { return kLocales[0]; }

// Folds just A to Z and leaves other bytes alone, so the result doesn't depend on the C library's
// current locale.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Turns a setting such as "de_AT.UTF-8" into a row: the codeset is cut off, "de" and "at" remain,
// no row has that country, and the German row is returned. "C" matches no language and ends at
// English.
const LocaleData& fromName(const char* name) {
  if (!name) return english();
  std::string_view s(name);
  // Codeset and modifier go first, so that a hyphen inside "UTF-8" can't be taken for the country
  // separator. When neither mark is present the search gives npos and the whole name is kept.
  s = s.substr(0, s.find_first_of(".@"));
  const std::string lang = lower(s.substr(0, s.find_first_of("_-")));
  const std::string country =
      s.find_first_of("_-") == std::string_view::npos ? std::string() : lower(s.substr(s.find_first_of("_-") + 1));
  const LocaleData* byLanguage = nullptr;
  for (const LocaleData& l : kLocales) {
    // The codes in the rows are lower case, so the lowered language compares directly; the country
    // codes are upper case and are lowered for the test below.
    if (lang != l.iso639) continue;
    if (country == lower(l.iso3166)) return l;
    // Remembers the first row of the language but keeps looking, as a later one may match the
    // country: "en_GB" passes en-US before it finds its own row.
    if (!byLanguage) byLanguage = &l;
  }
  return byLanguage ? *byLanguage : english();
}

}  // namespace

// An empty variable counts as unset and the next one is tried. A variable with text decides alone:
// an unknown name in LC_ALL gives English even if LANG names a known locale.
const LocaleData& userLocale() {
  for (const char* var : {"LC_ALL", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return fromName(v);
  }
  return english();
}

// Independent of the environment, unlike the user's locale.
const LocaleData& systemLocale() { return english(); }

// Goes from the special identifiers to an exact language match, then to the primary language.
// Comparing language ids ignores the sort bits of the identifier. 0x0007 has sub-language 0 and
// finds German; 0x0C07 has sub-language 3 and no row of its own, so it gives null, which
// GetLocaleInfoA reports as an invalid parameter.
const LocaleData* findLocale(LCID lcid) {
  const LANGID lang = LANGIDFROMLCID(lcid);
  // The language test also catches a user default that carries sort bits, which the plain
  // comparisons would miss.
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_NEUTRAL || lang == MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT))
    return &userLocale();
  if (lcid == LOCALE_SYSTEM_DEFAULT || lang == MAKELANGID(LANG_NEUTRAL, 2)) return &systemLocale();
  // Needs its own test: its primary language is in no row, so the searches below would end in
  // null.
  if (lcid == LOCALE_INVARIANT) return &english();
  for (const LocaleData& l : kLocales)
    if (LANGIDFROMLCID(l.lcid) == lang) return &l;
  // A language with its neutral or default sub-language.
  if (SUBLANGID(lang) <= SUBLANG_DEFAULT)
    for (const LocaleData& l : kLocales)
      if (PRIMARYLANGID(LANGIDFROMLCID(l.lcid)) == PRIMARYLANGID(lang)) return &l;
  return nullptr;
}

}  // namespace nls
