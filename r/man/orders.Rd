\name{orders}
\alias{orders}
\title{The Jackknife Estimates of Every Order}
\description{
  The rows of each order of each data set of a result, as the program's
  \option{--format=csv --orders} output gives them.
}
\usage{
orders(x)
}
\arguments{
  \item{x}{a result of \code{\link{jackknife}}, \code{\link{jackknife_incidence}}
    or \code{\link{jackknife_abundance}}.}
}
\value{
  A data frame with one row per order \eqn{k = 1, \dots, n} of each data set
  of \code{x}, in the order of \code{x}'s rows (found by each data set's
  number and title: see \code{\link{jkspecies-methods}}), in the columns \code{data_set}, \code{title}, \code{order} (\eqn{k}),
  \code{estimate} (\eqn{N_k}), \code{se} (its standard error),
  \code{statistic} (\eqn{T_k}, of the step to order \eqn{k + 1}; 0 for the
  last order), \code{p} (\eqn{P_k}, at most 1), \code{alpha} (the level
  it is tested against), \code{status}, \code{message} and \code{warnings}
  (the data set's warnings of its values and its estimate, as the
  program's \option{--orders} writes them: those about Chao's estimate and
  ACE/ICE, which the order rows do not show, are in the data set's row of
  \code{x} alone). A data set whose
  computation failed has one row, its order and values \code{NA}; a data set
  with no estimate to give (one sample, no classes, no species) has none.
}
\seealso{\code{\link{jackknife}}.}
\examples{
x <- jackknife(c(20, 5, 3, 2, 1), S = 31)
orders(x)
# The order chosen is the first whose p exceeds the significance level.
orders(x)[orders(x)$order == x$selected_order, ]
}
\keyword{models}
