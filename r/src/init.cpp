// Registers the package's .Call entry points (estimate_calls.cpp), so that R
// finds them by symbol and no other.
#include <R.h>
#include <R_ext/Rdynload.h>
#include <R_ext/Visibility.h>
#include <Rinternals.h>

extern "C" {

SEXP jk_frequencies(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP jk_table(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP jk_sparse(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP jk_integer64_doubles(SEXP);
SEXP jk_integer64_text(SEXP);
SEXP jk_valid_levels(SEXP, SEXP);
SEXP jk_default_alpha();
SEXP jk_shortest_text(SEXP);

}  // extern "C"

namespace {

// R takes every entry point as one function type; the cast goes through
// void (*)(), which converts to and from any function type without warning.
template <class Function>
DL_FUNC entryPoint(Function* function) {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

extern "C" {

static const R_CallMethodDef kCallMethods[] = {
    {"jk_frequencies", entryPoint(&jk_frequencies), 6},
    {"jk_table", entryPoint(&jk_table), 9},
    {"jk_sparse", entryPoint(&jk_sparse), 12},
    {"jk_integer64_doubles", entryPoint(&jk_integer64_doubles), 1},
    {"jk_integer64_text", entryPoint(&jk_integer64_text), 1},
    {"jk_valid_levels", entryPoint(&jk_valid_levels), 2},
    {"jk_default_alpha", entryPoint(&jk_default_alpha), 0},
    {"jk_shortest_text", entryPoint(&jk_shortest_text), 1},
    {nullptr, nullptr, 0}};

attribute_visible void R_init_jkspecies(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, kCallMethods, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
  R_forceSymbols(dll, TRUE);
}

}  // extern "C"
