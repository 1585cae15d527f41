/*
 * Binds the shared number-text templates to char strings. The readers of real values differ only
 * in whether they take an exponent and which separator they expect.
 */
#include "viewer/base/numtext.h"

#include "viewer/base/number_core.h"

int strAppendLong(int32_t value, char* string, bool leadingBlank) {
  return numtext::appendLong(value, string, leadingBlank);
}

// The 0.0 switches the exponent form off: 1e20 is written as 21 digits.
void strAppendReal(double value, char* string, bool leadingBlank, int decimals) {
  numtext::appendReal(value, string, leadingBlank, decimals, 0.0);
}

int strToLong(const char* string, int32_t* out) { return numtext::toLong(string, out); }
int strToReal(const char* string, double* out) {
  return numtext::toReal(string, out, false, strGetDecimalSeparator());
}
int strToRealExp(const char* string, double* out) {
  return numtext::toReal(string, out, true, strGetDecimalSeparator());
}
int strToRealExpPoint(const char* string, double* out) { return numtext::toReal(string, out, true, '.'); }
