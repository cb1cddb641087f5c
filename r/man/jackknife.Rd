\name{jackknife}
\alias{jackknife}
\title{Jackknife Estimate of Species Richness from Frequencies}
\description{
  Estimates the number of species in a community from S, the number of
  species observed, and the frequencies \eqn{f_1, \dots, f_t}, where
  \eqn{f_i} is the number of species seen in exactly \eqn{i} samples (or
  caught exactly \eqn{i} times): the jackknife estimates of orders 1 to
  \eqn{t} with their standard errors, the test of each step from one order to
  the next, the order chosen, and a final estimate interpolated between
  orders, with a confidence interval. The numbers are those of the
  \command{jkspecies} program for the same data set, bit for bit.
}
\usage{
jackknife(f, S = sum(f), alpha = NULL, level = 0.95, samples = NULL)
}
\arguments{
  \item{f}{a numeric vector of the frequencies \eqn{f_1, \dots, f_t}, at
    most 50. Fractional or negative values enter the formulas as given, as
    in the program; \code{NA} is an error.}
  \item{S}{the number of species observed; it should be at least
    \code{sum(f)}, and any species beyond \code{sum(f)} count as seen more
    than \eqn{t} times.}
  \item{alpha}{the significance level of the tests between orders, strictly
    between 0 and 1: the order chosen is the first whose P exceeds it.
    \code{NULL} is the program's default, 0.05 as the program has always held
    it (0.050000000745058053).}
  \item{level}{the confidence level of the interval, strictly between 0 and 1.}
  \item{samples}{\code{NULL} for the coefficients' large-sample limit, the
    program's default for typed counts; or the number of samples \eqn{K}
    (plots, quadrats, trapping occasions) behind the frequencies, a whole
    number of at least 1, for the coefficients of \eqn{K} samples, as the
    program's \option{--samples=K}. \eqn{f_K}, the species seen in every
    sample, then counts in S only, and a nonzero \eqn{f_i} for \eqn{i > K}
    is a failure (\code{"DS-04"}).}
}
\details{
  The estimate of order \eqn{k} is
  \eqn{N_k = S + \sum_{i=1}^{k} (-1)^{i+1} {k \choose i} f_i}{N_k = S + sum((-1)^(i+1) choose(k, i) f_i, i = 1..k)}
  in the large-sample limit. With \code{samples} \eqn{= K} the coefficients
  are those of the generalized jackknife of \eqn{K} samples, worked out
  exactly and rounded once, for orders 1 to \eqn{\min(K - 1, 50)}:
  \eqn{N_1 = S + f_1 (K - 1)/K}{N_1 = S + f_1 (K - 1) / K} and
  \eqn{N_2 = S + f_1 (2K - 3)/K - f_2 (K - 2)^2/(K (K - 1))}{N_2 = S + f_1 (2K - 3) / K - f_2 (K - 2)^2 / (K (K - 1))},
  the jack1 and jack2 of incidence data; everything after the coefficients
  is the same in both forms.
  The step from order \eqn{k} to \eqn{k + 1} is tested by the normal
  statistic \eqn{T_k}; the order chosen, \eqn{m}, is the first whose
  two-sided \eqn{P_k} exceeds \code{alpha}, and the final estimate lies
  between \eqn{N_{m-1}} and \eqn{N_m} where the probability would be exactly
  \code{alpha}. The interval is the log-normal one on the species not seen
  (Chao 1987), or \eqn{N \pm z\,se}{N +- z se} where there are none or the
  standard error is 0.

  A data set whose computation fails (a division by zero, the square root of
  a negative variance, more than 50 frequencies, a value that is not finite,
  a species seen in more samples than \code{samples})
  gives a row whose \code{status} is the failure's tag and \code{message} its
  sentence, and one warning naming it.
}
\value{
  A data frame of class \code{c("jkspecies", "data.frame")} with one row, in
  the columns of the program's \option{--format=csv} output: \code{data_set},
  \code{title} (the expression given for \code{f}), \code{S}, \code{t},
  \code{n} (the number of classes), \code{samples} (\code{samples}, or
  \code{NA}), \code{coefficients} (\code{"finite"} with \code{samples},
  \code{"limit"} without), \code{f1}, \code{f2}, \code{selected_order},
  \code{theta} (the
  weight of order \eqn{m} in the interpolation), \code{estimate}, \code{se},
  \code{lower}, \code{upper}, \code{level}, \code{status} (\code{"ok"} or the
  tag of a failure) and \code{message}. A cell the program leaves empty is
  \code{NA}. \code{\link{orders}} gives the estimate of every order.
}
\references{
  Burnham, K. P. and Overton, W. S. (1979). Robust estimation of population
  size when capture probabilities vary among animals. \emph{Ecology}
  \bold{60}, 927--936.

  Chao, A. (1987). Estimating the population size for capture-recapture data
  with unequal catchability. \emph{Biometrics} \bold{43}, 783--791.
}
\seealso{
  \code{\link{jackknife_incidence}} and \code{\link{jackknife_abundance}} for
  tables of samples or sites by species; \code{\link{orders}};
  \code{\link[=print.jkspecies]{print}}, \code{summary} and \code{plot} of the
  result.
}
\examples{
# 31 species seen: 20 in one sample only, 5 in exactly two, and so on.
x <- jackknife(c(20, 5, 3, 2, 1), S = 31)
x
orders(x)
summary(x)
plot(x)

# Tests between orders at the 0.1 level, a 90\% interval.
jackknife(c(20, 5, 3, 2, 1), S = 31, alpha = 0.1, level = 0.9)

# The same counts from 12 plots: the coefficients of 12 samples.
jackknife(c(20, 5, 3, 2, 1), S = 31, samples = 12)
}
\keyword{models}
