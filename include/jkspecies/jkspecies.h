// jkspecies: the jackknife estimate of the number of species in a community,
// or of the size of a closed population, from frequency counts. For a data set
// of S species seen and the frequencies f_1 .. f_t (f_i the species seen in
// exactly i samples, or caught exactly i times) it computes the jackknife
// estimates of orders 1 .. t with their standard errors, tests each step from
// one order to the next, chooses the first order whose step is not
// significant, and interpolates a final estimate with its standard error and
// a confidence interval. Chao's estimator and the coverage estimators ACE and
// ICE, with their standard errors and intervals, stand beside it
// (chaoEstimate, aceEstimate).
//
// This header is the whole library. Every function is pure: it reads nothing,
// writes nothing and throws nothing for any data, and may be called from
// several threads at once. A failure of the computation is a status in the
// result, with the rows computed before it. Nothing allocates memory but the
// coefficients of a number of samples (Settings::samples): an Estimator builds
// those when it is constructed, or takes them from a cache that it shares with
// every other Estimator and estimate() call of the same number (see
// Estimator); the estimate of a data set itself allocates nothing.
//
// The jackknife comes in two forms. The limit form, the default, has the
// coefficients of a large or unknown number of samples: N_k = S + sum over
// i = 1 .. k of (-1)^(i+1) C(k, i) f_i. The finite form has those of K
// samples (plots, quadrats, trapping occasions), the generalized jackknife of
// the delete-j estimates of K samples: for k = 1 .. min(K - 1, kMaxClasses),
//   N_k = S + sum over i = 1 .. k of (a(i, k) - 1) f_i, where
//   a(i, k) = 1 - sum over j = i .. k of w_j C(K - i, j - i) / C(K, j) and
//   w_j = (-1)^j (K - j)^k / (j! (k - j)!),
// each a(i, k) worked out exactly and rounded once to the nearest double, so
// that N_1 = S + f_1 (K - 1) / K and N_2 = S + f_1 (2K - 3) / K - f_2 (K - 2)^2
// / (K (K - 1)). Order K would repeat order K - 1, so K samples have at most
// K - 1 orders, and one sample none. Everything after the coefficients (the
// variances, the tests between orders, the choice of the order, the
// interpolation and the interval) is the same in both forms.
//
// Every value is exactly what the jkspecies program prints for the same data
// set, bit for bit, on any compiler: the library is compiled with each
// floating-point operation rounded to double as written.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace jkspecies {

// The most frequency classes, and so the highest order, of one data set.
inline constexpr int kMaxClasses = 50;

// The significance level of the tests between orders: 0.05 as the program
// has always held it, one unit in the last place below the single-precision
// 0.05 widened to double.
inline constexpr double kDefaultAlpha = std::bit_cast<double>(std::uint64_t{0x3FA999999FFFFFFF});
// The confidence level of the interval.
inline constexpr double kDefaultLevel = 0.95;

struct Settings {
  // The order chosen is the first whose P_k exceeds alpha; 0 < alpha < 1.
  double alpha = kDefaultAlpha;
  // The confidence level of the interval; 0 < level < 1, and (1 + level) / 2
  // below 1 as a double.
  double level = kDefaultLevel;
  // Whether to compute the interval at all (it costs a logarithm, a square
  // root and an exponential a data set).
  bool interval = true;
  // The number of samples K behind the frequencies, for the finite form of the
  // coefficients; none for the limit form. Any K may stand here: a data set of
  // K samples gives at most finiteSampleOrders(K) frequencies, and no
  // frequency of a class above K may be nonzero.
  std::optional<std::uint64_t> samples = std::nullopt;
};

// The orders of the finite form for K samples, min(K - 1, kMaxClasses): 0 for
// one sample or none.
constexpr int finiteSampleOrders(std::uint64_t samples) {
  constexpr std::uint64_t kMost = kMaxClasses;
  return static_cast<int>(samples <= 1 ? 0 : samples - 1 < kMost ? samples - 1 : kMost);
}

// The frequencies f_1 .. f_n of K samples as the finite form takes them:
// f_1 .. f_t, t = min(n, finiteSampleOrders(K)), where every frequency above
// t is of a class up to K (the species seen in every sample, or beyond the
// kMaxClasses orders) or 0. Those species count in S only, which changes no
// estimate: every order's coefficient of them is 1. Where a class above K has
// a nonzero frequency, or one above t is not finite, all n, which the
// estimate then reports (DS-04, DS-02). A view into `frequencies`.
std::span<const double> finiteSampleFrequencies(std::span<const double> frequencies,
                                                std::uint64_t samples);

// The CPUs this process may use (its affinity mask, and its control group's
// CPU quota where one is set), at least 1: for callers that estimate many
// data sets on several threads, as the program does.
std::size_t availableCpus();

// Whether `alpha` or `level` may stand in Settings.
bool isValidAlpha(double alpha);
bool isValidLevel(double level);

// The row of order k, as the report prints it.
struct OrderRow {
  int order;             // k, from 1
  double estimate;       // N_k
  double standardError;  // sqrt(V_k)
  double statistic;      // T_k, of the step to order k + 1; 0 for the last order
  double p;              // P_k = 2 Q(|T_k|) as computed: it can pass 1 by a hair
};

enum class IntervalMethod : std::uint8_t {
  kNone,       // not computed
  kLogNormal,  // on f0 = N - S (Chao 1987): S + f0 / C to S + f0 C
  kNormal      // N -+ z se, where f0 <= 0 or se = 0
};

struct Interval {
  double lower = 0.0;
  double upper = 0.0;
  IntervalMethod method = IntervalMethod::kNone;
};

// The step of the computation a failure stopped; each step needs the ones
// before it.
enum class Step : std::uint8_t {
  kNone,           // nothing failed
  kData,           // the data or the settings: nothing was computed
  kEstimates,      // the estimates or the tests between orders: no row exists
  kOrders,         // the variance of an order: the rows before it exist
  kInterpolation,  // the final estimate: every row exists
  kInterval        // the confidence interval: the final estimate exists
};

// A failure's sentence, held in the result itself (no allocation), and read
// as the text it is.
class MessageText {
 public:
  static constexpr std::size_t kCapacity = 192;

  MessageText() = default;
  // `text` cut to kCapacity bytes.
  explicit MessageText(std::string_view text) { assign(text); }
  void assign(std::string_view text) {
    size_ = text.size() < kCapacity ? text.size() : kCapacity;
    for (std::size_t i = 0; i < size_; ++i) text_[i] = text[i];
  }
  // Room to write a sentence of up to kCapacity bytes in place; `size` of
  // them are then the text.
  std::span<char, kCapacity> room() { return text_; }
  void setSize(std::size_t size) { size_ = size < kCapacity ? size : kCapacity; }

  std::string_view view() const { return {text_.data(), size_}; }
  operator std::string_view() const { return view(); }
  const char* data() const { return text_.data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  friend bool operator==(const MessageText& a, std::string_view b) { return a.view() == b; }
  // Written to a stream as its text.
  template <typename Out>
  friend auto operator<<(Out& out, const MessageText& text) -> decltype(out << std::string_view()) {
    return out << text.view();
  }

 private:
  // Only the first size_ bytes are ever set: a result costs no clearing.
  std::array<char, kCapacity> text_;
  std::size_t size_ = 0;
};

// The values the computation of one data set gives, but its rows and its
// message (Estimate). A value stays 0 (the interval kNone) unless the step
// that computes it has run.
struct EstimateValues {
  // "ok", or the failure's tag: "KO-01" a nonzero value divided by zero,
  // "KO-02" a value beyond the double range, "LI-03" the square root of a
  // negative number, "DS-01" more frequencies than orders (more than
  // kMaxClasses, or with K samples more than finiteSampleOrders(K) that are
  // not the species seen in every sample), "DS-02" a value that is not
  // finite, "DS-03" a setting out of its range, "DS-04" a nonzero frequency
  // of a class above the number of samples K (a species seen in more samples
  // than there are).
  std::string_view status = "ok";
  Step failedStep = Step::kNone;
  int selectedOrder = 0;  // m, the chosen order; 0 when there is none
  double theta = 0.0;     // the weight of order m against m - 1; 0 unless m > 1
  double estimate = 0.0;  // the interpolated estimate (N_1 when m is 1; 0 when t is 0)
  double standardError = 0.0;
  Interval interval;
  // In the finite form, the first order not taken where its variance, or the
  // variance of the step to it, came out negative (a coefficient between 0
  // and 1 meets few singletons: with f_1 = 0 that is order 2): the tests
  // stop before it, and the values above are those of the orders before it.
  // 0 where every order was taken. The limit form's variances are never
  // negative for counts, and its failures stay failures.
  int stoppedBefore = 0;
  bool stoppedAtStep = false;  // the step's variance, not the order's own
};

// What the computation of one data set gives: its values, its message and
// the rows of its orders. A plain value: copies copy every field.
class Estimate : public EstimateValues {
 public:
  // Empty, or the failure's sentence, naming the quantity and the order.
  MessageText message;

  bool ok() const { return failedStep == Step::kNone; }
  // Every row computed, in order, those before a failure included.
  std::span<const OrderRow> orders() const { return {rows_.data(), rowCount_}; }

 private:
  friend struct EstimateAccess;

  // Only the first rowCount_ rows are ever set.
  std::array<OrderRow, kMaxClasses> rows_;
  std::size_t rowCount_ = 0;
};

// Estimates the data set of S species seen and the frequencies f_1 .. f_t
// (t = frequencies.size()). S and the frequencies are taken as given:
// fractional or negative values enter the formulas unchanged, and S minus the
// sum of the frequencies counts as species seen more than t times. With a
// number of samples K, in the finite form of K samples, the frequencies taken
// as finiteSampleFrequencies(frequencies, K) gives them (the species seen in
// every sample count in S only); the same as Estimator(settings)(S,
// frequencies): the coefficients come from the cache, and are built there on
// their first use.
Estimate estimate(double S, std::span<const double> frequencies, const Settings& settings = {});

// The coefficients of one number of samples, and the failures of one data
// set's computation (internal).
struct CoefficientTables;
class Failures;

// The same for many data sets with the same settings: the quantile of the
// interval is found once, and the coefficients of a number of samples are
// taken once.
class Estimator {
 public:
  // With settings.samples = K (K > 1), the coefficients of K samples come from
  // a cache of the most recently used numbers, which every thread shares: on
  // a miss they are built (about 85 KB, in about a millisecond) and kept.
  // That is the library's one allocation. Where memory runs out it throws
  // std::bad_alloc, or GMP, in whose integers the coefficients are worked
  // out, ends the program as GMP does. An Estimator keeps its coefficients,
  // whatever the cache does later, and copies of it share them.
  explicit Estimator(const Settings& settings = {});
  // Copies only: a move would leave coefficients_ to tables it no longer
  // holds.
  Estimator(const Estimator&) = default;
  Estimator& operator=(const Estimator&) = default;

  // As estimate(S, frequencies, settings()). Allocates nothing, in either
  // form.
  Estimate operator()(double S, std::span<const double> frequencies) const;
  const Settings& settings() const { return settings_; }

 private:
  // The steps for the frequencies given; false where one failed (noted in
  // `failures`, and in `result`).
  bool estimateInto(Estimate& result, double S, std::span<const double> frequencies,
                    Failures& failures) const;

  Settings settings_;
  double z_;  // the normal quantile at (1 + level) / 2
  bool valid_;
  std::size_t maxFrequencies_;  // kMaxClasses, or the orders of K samples
  // Those of K samples in the finite form; none in the limit form, and for K
  // samples without an order.
  std::shared_ptr<const CoefficientTables> finite_;
  const CoefficientTables* coefficients_;  // finite_'s, or the limit form's
};

// z, the standard normal quantile at (1 + level) / 2, which the jackknife's
// interval takes for Settings::level, and which chaoEstimate and aceEstimate
// take as given. Meant for isValidLevel(level); NaN where (1 + level) / 2 is
// not strictly between 0 and 1.
double intervalQuantile(double level);

// Two more estimators of the species richness from the frequencies, beside
// the jackknife: Chao's, and the coverage estimator ACE (abundance data) or
// ICE (incidence data). Each gives an estimate N, its standard error and a
// confidence interval at the quantile z the caller passes (intervalQuantile:
// the jackknife's z, the same double). Both are pure and allocate nothing.
//
// S is the species seen and f_i those of class i: of i individuals
// (abundance), or present in i of K samples (incidence). A weighs the unseen
// term: (n - 1) / n for abundance data of n individuals, 1 where n is not
// known; (K - 1) / K for incidence data of K samples, 1 where K is not known.
//
// Chao (Chao 1984, 1987), the bias-corrected form, which stays defined where
// f_2 = 0 (Chao1 for abundance data, Chao2 for incidence data):
//   chao = S + A f_1 (f_1 - 1) / (2 (f_2 + 1)),
//   var  = A f_1 (f_1 - 1) / (2 (f_2 + 1)) + A^2 f_1 (2 f_1 - 1)^2 / (4 (f_2 + 1)^2)
//          + A^2 f_1^2 f_2 (f_1 - 1)^2 / (4 (f_2 + 1)^4).
//
// ACE and ICE (Chao & Lee 1992; Chao, Hwang, Chen & Kuo 2000), on the rare
// classes 1 .. kRareClasses (10), the others, S - S_rare, being abundant:
//   S_rare = f_1 + ... + f_10,  N_rare = sum of i f_i,  Q = sum of i (i - 1) f_i
//   (i = 1 .. 10),  C = 1 - f_1 / N_rare, the sample coverage of the rare
//   species;
//   ACE: g = max((S_rare / C) Q / (N_rare (N_rare - 1)) - 1, 0),
//   ICE: g = max((S_rare / C) (m / (m - 1)) Q / N_rare^2 - 1, 0), m the
//        samples that hold a species of a rare class;
//   ace = (S - S_rare) + S_rare / C + (f_1 / C) g.
// Its variance is the delta method's over the rare classes, with the
// multinomial covariances of Chao's estimators, cov(f_i, f_i) = f_i (1 - f_i
// / ace) and cov(f_i, f_j) = -f_i f_j / ace: with d_i the derivative of ace
// by f_i (analytic; S - S_rare held fixed, and 0 for g where g is 0, the
// kink at g's ratio 1 exactly included),
//   var = sum over i, j of d_i d_j cov(f_i, f_j) = sum of d_i^2 f_i - W^2 / ace,
//   W = sum of d_i f_i (i = 1 .. 10),
// evaluated as sum of f_i (d_i - W / S_rare)^2 + W^2 (ace - S_rare) / (S_rare
// ace), every part at least 0: the difference as written loses digits where
// var is small beside its terms (few singletons among many rare species).
//
// The interval (Chao 1987), on D = N - S, the species unseen:
// - D > 0: log-normal, F = exp(z sqrt(ln(1 + var / D^2))), [S + D / F, S + D F].
// - D = 0 (f_1 = 0, where both estimates are S; for Chao also f_1 = 1, or
//   A = 0): for abundance data with n known and S > 0, the variance of S
//   itself, over the classes 1 .. t,
//     var = sum of f_i (e^-i - e^-2i) - (sum of i e^-i f_i)^2 / n,
//     P = (sum of f_i e^-i) / S,
//     [max(S, S / (1 - P) - z sqrt(var) / (1 - P)), S / (1 - P) + z sqrt(var) / (1 - P)];
//   the classes above t count nothing (an abundance table's, above
//   kMaxClasses, would add less than 1e-22 a species). Otherwise the
//   standard error is 0 and the interval [S, S], with a reason.
// The standard error is sqrt(var).
//
// Each value is evaluated as written below, left to right, every sum from
// class 1 up and starting at 0, so that every caller gets the same doubles:
//   A    = (n - 1.0) / n, or (K - 1.0) / K, K as a double.
//   chao = S + D, D = A * f_1 * (f_1 - 1.0) / (2.0 * p), p = f_2 + 1.0; S and D
//          = 0 where f_1 = 0.
//   var  = D + A * A * f_1 * (2.0 * f_1 - 1.0) * (2.0 * f_1 - 1.0) / (4.0 * p * p)
//            + A * A * f_1 * f_1 * f_2 * (f_1 - 1.0) * (f_1 - 1.0) / (4.0 * p * p * p * p).
//   S_rare += f_i; N_rare += i * f_i; Q += i * (i - 1.0) * f_i.
//   C    = (N_rare - f_1) / N_rare: the difference is exact for whole
//          numbers, where 1.0 - f_1 / N_rare loses digits as C nears 0.
//   h    = S_rare / C * w * Q / R, w = 1.0 and R = N_rare * (N_rare - 1.0)
//          (ACE), w = m / (m - 1.0) and R = N_rare * N_rare (ICE).
//   g    = max(h - 1.0, 0.0) on g's positive branch, 0 on its zero branch.
//          The branch is h > 1 multiplied out, exact for whole numbers below
//          2^53, so that those putting h at 1 exactly take the zero branch
//          whatever h's rounding: positive where S_rare * Q > (N_rare - f_1)
//          * (N_rare - 1.0) (ACE), S_rare * m * Q > (m - 1.0) * (N_rare -
//          f_1) * N_rare (ICE).
//   ace  = (S - S_rare) + S_rare / C + f_1 / C * g; S where f_1 = 0.
//   D    = S_rare * (f_1 / N_rare) / C + f_1 / C * g, ace - S in terms that
//          lose no digits where D is small beside S; 0 where f_1 = 0.
//   d_i  = (1.0 + [i = 1] g + f_1 * g_i) / C - (S_rare + f_1 * g) * C_i / (C * C), with
//          C_i = (f_1 * i - [i = 1] N_rare) / (N_rare * N_rare), R_i = i * (2.0 * N_rare - 1.0)
//          (ACE) or 2.0 * i * N_rare (ICE), and on g's positive branch g_i = w * (Q + S_rare *
//          (i * (i - 1.0))) / (C * R) - h * (C_i / C + R_i / R), else 0.
//   var  = U + W * W * ((S - S_rare) + D) / (S_rare * ace), W += d_i * f_i,
//          U += (d_i - M) * (d_i - M) * f_i, M = W / S_rare.
//   F    = exp(z * sqrt(log(1.0 + var / (D * D)))); S + D / F, S + D * F.
//   (D = 0) V += f_i * (exp(-i) - exp(-2.0 * i)), W += i * exp(-i) * f_i,
//          E += f_i * exp(-i); var = V - W * W / n; P = E / S;
//          S / (1.0 - P) -+ z * sqrt(var) / (1.0 - P).
//
// The frequencies f_1 .. f_t (t <= kMaxClasses) are those the caller knows.
// A class above t, up to 10, has no species where none is beyond t (S <= f_1
// + ... + f_t); for incidence data of K = t + 1 samples (the finite form's
// classes) the species beyond t are those of class K, whether or not
// RichnessData::beyondAbundant is set; else the class has no species where
// the caller knows those beyond t to be abundant (beyondAbundant), and
// otherwise its frequency is not known, and an estimate that needs it is
// undefined. So each data set of the program:
// - Typed counts: S and f_1 .. f_t as typed (not finiteSampleFrequencies'
//   view), abundance data with individuals = sum of i f_i where S = f_1 +
//   ... + f_t, none otherwise; with K samples incidence data, samples = K and
//   no rareSamples (m = K).
// - An abundance table: abundanceFrequencies' S and f, individuals the
//   table's total (which counts the species beyond kMaxClasses individuals),
//   beyondAbundant.
// - An incidence table of K samples: its frequencies in either form (the
//   finite form's t = K - 1 leave class K, a rare class for K <= 10, in S,
//   which is then read from it); samples = K, rareSamples = m, beyondAbundant
//   (the species beyond t = 50 are in more than 50 samples).
//
// An estimate is undefined (every value 0, and the reason) where more than
// kMaxClasses frequencies are given; where S, a frequency, n or z is not
// finite, or z is negative; where a class it reads is not known (Chao: t < 2,
// ACE/ICE: t < 10, with species beyond t); for ACE/ICE where N_rare < 2,
// where C <= 0 (every rare species a singleton), and for ICE where m is not
// known (no samples either) or m <= 1, where m / (m - 1) has no value (a
// table's data sets meet C = 0 or N_rare < 2 first); where D < 0 (only
// negative or fractional frequencies give one); and where a variance is
// negative or a value is not finite (a division by zero, or beyond the double
// range).

// The cut-off of the rare classes of ACE and ICE: the species seen at most
// 10 times (in at most 10 samples).
inline constexpr int kRareClasses = 10;

// What the estimators know of a data set beyond S and its frequencies.
struct RichnessData {
  enum class Kind : std::uint8_t {
    kAbundance,  // f_i the species of i individuals: ACE, and A from n
    kIncidence   // f_i the species present in i samples: ICE, and A from K
  };
  Kind kind = Kind::kAbundance;
  // Abundance: n, the individuals of all S species, where known; none gives
  // A = 1 and no variance of S where f_1 = 0.
  std::optional<double> individuals = std::nullopt;
  // Incidence: K, the samples; none gives A = 1 (and ICE m as given).
  std::optional<std::uint64_t> samples = std::nullopt;
  // Incidence: m, the samples that hold at least one species of a rare class
  // (counted in the table); none takes K, for typed counts, whose samples are
  // not known.
  std::optional<std::uint64_t> rareSamples = std::nullopt;
  // Whether the S - (f_1 + ... + f_t) species beyond the classes given are
  // known to be of classes above 10, so that the classes from t + 1 to 10
  // have no species (but for the finite form's classes of K = t + 1
  // samples, whose species beyond are of class K).
  bool beyondAbundant = false;
};

// What typed counts tell of their data (they name no table): abundance data,
// of n = sum of i f_i individuals where S <= f_1 + ... + f_t (none is beyond
// the classes typed) and of n unknown otherwise; incidence data of K samples
// where `samples` gives K (m unknown, and so K).
RichnessData countsRichnessData(double S, std::span<const double> frequencies,
                                std::optional<std::uint64_t> samples);

struct RichnessEstimate {
  // Whether the estimate exists; where not, every value is 0.
  bool defined = false;
  double estimate = 0.0;
  double standardError = 0.0;
  double lower = 0.0;  // the confidence interval
  double upper = 0.0;
  // Empty, or a constant text for a warning: why the estimate is undefined,
  // or why its standard error is 0 and its interval [S, S].
  std::string_view reason;
};

// Chao's estimate of the data set of S species seen and the frequencies
// f_1 .. f_t, its standard error and interval at z.
RichnessEstimate chaoEstimate(double S, std::span<const double> frequencies,
                              const RichnessData& data, double z);

// ACE for abundance data, ICE for incidence data, the same way.
RichnessEstimate aceEstimate(double S, std::span<const double> frequencies,
                             const RichnessData& data, double z);

// Both, of a data set beside its jackknife estimate, as the program and the
// packages give them: undefined where the jackknife refused the data
// themselves (a failure of Step::kData: a value that is not finite, more
// frequencies than orders, a class above the samples), whose values no
// estimator takes; each on its own otherwise, whatever became of the
// jackknife's computation.
struct RichnessEstimates {
  RichnessEstimate chao;
  RichnessEstimate ace;
};
RichnessEstimates richnessEstimates(double S, std::span<const double> frequencies,
                                    const RichnessData& data, double z, const Estimate& jackknife);

// Tables of samples or sites by species, as S, t and frequencies.
//
// A species' class is the number of samples it is present in (incidence), or
// its number of individuals (abundance). A histogram counts the species of
// each class: element i (1 .. kMaxClasses) those of class i, element
// kBeyondClasses those of any higher class, element 0 those absent.
inline constexpr std::size_t kBeyondClasses = kMaxClasses + 1;
using ClassHistogram = std::array<std::uint64_t, kBeyondClasses + 1>;

// The histogram's element for a species of `count` samples or individuals.
constexpr std::size_t classOf(std::uint64_t count) {
  return count < kBeyondClasses ? static_cast<std::size_t>(count) : kBeyondClasses;
}

struct Frequencies {
  double S = 0.0;
  int t = 0;
  std::array<double, kMaxClasses> f{};  // f_1 .. f_t in f[0] .. f[t - 1], 0 above

  std::span<const double> frequencies() const { return {f.data(), static_cast<std::size_t>(t)}; }
};

// The form of the coefficients that a data set is given for.
enum class CoefficientForm : std::uint8_t {
  kLimit,  // a large or unknown number of samples
  kFinite  // the number of samples the data set has (Settings::samples)
};

// The estimates of many data sets of one run's settings whose numbers of
// samples differ, as the groups of an incidence table do: each data set says
// what it knows of its samples and the form it is given for, and the set
// chooses the coefficients. One Estimator for each K is made the first time K
// is met, so that a data set costs no look-up in the shared cache; the set
// keeps the kKept most recent. Not for several threads at once: one set a
// thread.
class EstimatorSet {
 public:
  // The settings of every estimate; their samples do not count.
  explicit EstimatorSet(const Settings& settings);

  // The estimate of S and f_1 .. f_t in the finite form of `samples` K where
  // `form` is kFinite and K is given (as estimate() with Settings::samples =
  // K), else in the limit form. A K not met before costs an Estimator's
  // construction (its tables from the cache, or built: it may throw
  // std::bad_alloc).
  Estimate operator()(double S, std::span<const double> frequencies,
                      std::optional<std::uint64_t> samples, CoefficientForm form);

  // The Estimator those data sets take, for estimating them elsewhere (on
  // several threads: an Estimator may be shared). The reference holds until
  // the next call.
  const Estimator& estimatorFor(std::optional<std::uint64_t> samples, CoefficientForm form);

  const Settings& settings() const { return settings_; }

  // The finite-form estimators kept at most: as many as the cache keeps
  // tables, so that those held here are the cache's own.
  static constexpr std::size_t kKept = 32;

 private:
  struct Entry {
    std::uint64_t samples;
    Estimator estimator;
  };

  [[gnu::noinline]] const Estimator& find(std::uint64_t samples);

  Settings settings_;
  Estimator limit_;
  std::vector<Entry> finite_;
  std::size_t last_ = 0;     // the entry the last call used
  std::size_t replace_ = 0;  // the entry a new K takes once kKept are held
};

// Incidence: `samples` samples, `speciesBySamples` the species by the number
// of them each is present in. S is the species present in at least one, f_i
// those present in exactly i, t the number of orders of `form`: in the limit
// form the number of samples, in the finite form finiteSampleOrders(samples),
// but at most kMaxClasses. Species in more samples count in S only, which is
// exact: the coefficients are 1 above the order.
Frequencies incidenceFrequencies(const ClassHistogram& speciesBySamples, std::uint64_t samples,
                                 CoefficientForm form = CoefficientForm::kLimit);

// Abundance: `speciesByIndividuals` the species by their number of
// individuals. S is the species with at least one, f_i those with exactly i,
// t the highest count but at most kMaxClasses.
Frequencies abundanceFrequencies(const ClassHistogram& speciesByIndividuals);

// A table of counts in memory, a sample or site per row and a species per
// column: the count of row r and column c at data[r * rowStride + c *
// columnStride] (strides in doubles), so that R's column-major matrices and
// numpy's arrays of any layout are read where they are.
struct CountTable {
  const double* data = nullptr;
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::ptrdiff_t rowStride = 0;
  std::ptrdiff_t columnStride = 0;

  double at(std::size_t row, std::size_t column) const {
    return data[static_cast<std::ptrdiff_t>(row) * rowStride +
                static_cast<std::ptrdiff_t>(column) * columnStride];
  }
};

struct CellPosition {
  std::size_t row;
  std::size_t column;
};

// The first cell, row by row, that is not a whole number of at least 0 (NaN,
// infinite, negative or fractional); none when every cell is a count.
// Requires a table whose data covers its rows and columns.
std::optional<CellPosition> firstInvalidCount(const CountTable& table);

// Incidence from the samples `rows` of `table` (any order, no repeats): a
// species is present in a sample where its count is above 0; t as above, for
// rows.size() samples. Requires firstInvalidCount(table) to find nothing.
Frequencies incidenceFrequencies(const CountTable& table, std::span<const std::size_t> rows,
                                 CoefficientForm form = CoefficientForm::kLimit);

// Abundance from the sites `rows` of `table` pooled: each species' counts
// added over them (one site: its row). Requires firstInvalidCount(table) to
// find nothing.
Frequencies abundanceFrequencies(const CountTable& table, std::span<const std::size_t> rows);

// The individuals of a data set: its counts added exactly, in 128 bits, so
// that neither the order of the additions nor the share of a table each
// thread reads changes the total (a sum of doubles rounds differently with
// them once it passes 2^53). Exact below 2^128; a total that reaches it stays
// there.
class CountTotal {
 public:
  // Adds a count: a whole number of at least 0 (firstInvalidCount's rule).
  void add(double count) {
    // Every whole double below 2^128 converts exactly; below 2^64 through
    // 64 bits, one instruction rather than a call.
    constexpr double kTwoTo64 = 18446744073709551616.0;
    constexpr double kTwoTo128 = 340282366920938463463374607431768211456.0;
    if (count < kTwoTo64) {
      addExact(static_cast<std::uint64_t>(count));
    } else if (count < kTwoTo128) {
      addExact(static_cast<Wide>(count));
    } else {
      sum_ = kMost;
    }
  }
  void add(std::uint64_t count) { addExact(count); }
  void add(const CountTotal& other) { addExact(other.sum_); }

  // The total as the double nearest to it.
  double value() const { return static_cast<double>(sum_); }
  bool operator==(const CountTotal&) const = default;

 private:
  __extension__ using Wide = unsigned __int128;
  static constexpr Wide kMost = ~Wide{0};

  void addExact(Wide count) {
    const Wide sum = sum_ + count;
    sum_ = sum < sum_ ? kMost : sum;
  }

  Wide sum_ = 0;
};

// What a table gives of one data set before its estimate: its species by
// class (incidence: the number of its samples each is present in; abundance:
// each species' individuals added over its sites), its samples, and what
// Chao's estimator and ACE/ICE read of it beside them.
struct DataSetTally {
  // Element 0 unused: a species absent from every sample is in no class.
  ClassHistogram histogram{};
  std::uint64_t samples = 0;  // its samples (sites): K of an incidence data set
  // Abundance: n, every count of every species added, those of species
  // beyond kMaxClasses individuals too.
  CountTotal individuals;
  // Incidence: m, its samples that hold at least one species present in at
  // most kRareClasses of its samples.
  std::uint64_t rareSamples = 0;
};

// A data set of a table as the estimates take it.
struct TableDataSet {
  Frequencies frequencies;  // S, t and f_1 .. f_t
  // Incidence: K, its samples (also beyond the kMaxClasses that t keeps);
  // none for abundance.
  std::optional<std::uint64_t> samples;
  CoefficientForm form = CoefficientForm::kLimit;
  // What Chao's estimator and ACE/ICE know of it (see kRareClasses).
  RichnessData richness;
};

// The data set of `tally`, as the program makes one of a table: abundance
// (kind kAbundance) in the limit form, of n individuals; incidence in
// `incidenceForm` for its K samples, with m; in both the species beyond the
// classes that t keeps are abundant (beyondAbundant).
TableDataSet tableDataSet(const DataSetTally& tally, RichnessData::Kind kind,
                          CoefficientForm incidenceForm);

// The samples `rows` of `table` (any order, no repeats) as one data set:
// incidence (a species is present in a sample where its count is above 0) or
// abundance (each species' counts added over them). Requires
// firstInvalidCount(table) to find nothing.
DataSetTally tallyRows(const CountTable& table, std::span<const std::size_t> rows,
                       RichnessData::Kind kind);

// Tables of counts as lines in memory, read where they lie: numpy arrays of
// any numeric dtype and layout, DataFrame columns, R matrices, and the
// compressed lines of scipy.sparse and of the Matrix package. Each line holds
// the counts of one sample across the species, or of one species across the
// samples.

// The types a line's cells may have, in the machine's byte order.
enum class CellType : std::uint8_t {
  kBool,
  kInt8,
  kInt16,
  kInt32,
  kInt64,
  kUInt8,
  kUInt16,
  kUInt32,
  kUInt64,
  kFloat32,
  kFloat64
};

// A line laid out in full: cell i at `data` + i * stride bytes.
struct DenseLine {
  const void* data = nullptr;
  std::ptrdiff_t stride = 0;  // in bytes: any, 0 or negative too
  CellType type = CellType::kFloat64;
};

// Lines of which only the nonzero cells are held (CSR, CSC): line l's are
// values[pointers[l]] .. values[pointers[l + 1] - 1], at the positions in the
// line that indices gives for them, increasing, each once; every other cell
// is 0. Pointers and indices are of one type.
struct CompressedLines {
  std::variant<std::span<const std::int32_t>, std::span<const std::int64_t>> pointers;
  std::variant<std::span<const std::int32_t>, std::span<const std::int64_t>> indices;
  std::variant<std::span<const double>, std::span<const std::int64_t>> values;
};

// A table as `lines` lines of `length` cells each: laid out in full (`dense`,
// one per line) or compressed.
struct CountLines {
  std::size_t lines = 0;
  std::size_t length = 0;
  bool linesAreSamples = false;  // each line a sample's counts; else a species'
  // Whether the table as its caller holds it has the samples as rows: a cell
  // is named by its row and column there.
  bool samplesAreRows = true;
  std::span<const DenseLine> dense;
  std::optional<CompressedLines> compressed;  // where `dense` is empty
};

// The tallies of a table's data sets, each sample in one data set or in
// none, by the rules of the functions above (a species' class, n and m),
// together with the first cell that is no count (a whole number of at least
// 0). The work is cut into steps of a few milliseconds each, and each step
// into tasks, so that the caller can run a step's tasks on threads of its own
// and look at its interrupts between steps, as the R and Python packages do;
// the tallies do not depend on how. Memory grows with the species, the
// samples and the data sets, never with a copy of the cells.
class TableTally {
 public:
  // `dataSetOf[s]` is the data set of sample s (below `dataSets`), or -1 for
  // a sample in none, whose cells are checked all the same. At most `workers`
  // tasks a step. `table`'s cells and `dataSetOf` must outlive the tally.
  // Allocates its state (it may throw std::bad_alloc).
  TableTally(const CountLines& table, std::span<const std::int64_t> dataSetOf, std::size_t dataSets,
             RichnessData::Kind kind, unsigned workers);
  TableTally(TableTally&&) noexcept;
  TableTally& operator=(TableTally&&) noexcept;
  ~TableTally();

  // Empty, or why the table cannot be read as given (lines that do not fit,
  // compressed lines out of order, a data set per sample that is not one);
  // such a tally has no steps.
  std::string_view fault() const;

  std::size_t steps() const;
  unsigned tasks() const;
  // Runs task `task` of step `step`. A step's tasks may run at once, each on
  // a thread of its own; a step begins once every task of the step before it
  // has ended.
  void run(std::size_t step, unsigned task);

  // Once every step has run: the first cell that is no count, in the order
  // of the rows of the table as its caller holds it (samplesAreRows); none
  // where every cell is a count.
  std::optional<CellPosition> firstInvalid() const;
  // Once every step has run: the tally of each data set, moved out of the
  // tally (a second call finds none of them).
  std::vector<DataSetTally> takeDataSets();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace jkspecies
