\name{jackknife_abundance}
\alias{jackknife_abundance}
\title{Jackknife Estimates of Species Richness from a Community Matrix}
\description{
  The jackknife estimate of \code{\link{jackknife}} for each site of a
  community matrix of the individuals counted per species, computed as the
  \command{jkspecies} program computes a table read with
  \option{--input=abundance}.
}
\usage{
jackknife_abundance(x, group = NULL, alpha = NULL, level = 0.95)
}
\arguments{
  \item{x}{a matrix or data frame with one row per site and one column per
    species, each cell the number of individuals: a whole number of at least
    0. The row names are the sites' names; \code{read.csv(file, row.names =
    1)} reads a table whose first column names the sites.}
  \item{group}{\code{NULL} for one data set per site; or a vector with one
    value per site, or the name of a column of \code{x} that holds them, for
    one data set per group of sites, their counts added species by species.}
  \item{alpha, level}{the significance level of the tests between orders
    and the confidence level of the interval, as in \code{\link{jackknife}}.}
}
\details{
  Each data set is titled with its row name (or its group value, groups in
  order of first appearance). \eqn{f_i} is the number of species with
  exactly \eqn{i} individuals, S the number with at least one, and \eqn{t}
  the largest count, at most 50 (commoner species count in S only). The
  coefficients are their large-sample limit, as for the program's abundance
  tables: abundance data has no number of samples.

  A cell that is \code{NA}, negative, fractional or infinite, a column of
  \code{x} that holds no numbers or logical values, or a \code{group} column
  that is not there, is an error naming the row and the column. Titles are
  trimmed as the program trims them but not cut to 80 bytes (see
  \code{\link{jackknife_incidence}}).
}
\value{
  A data frame of class \code{c("jkspecies", "data.frame")}, one row per data
  set, in the columns of the program's \option{--format=csv} output (see
  \code{\link{jackknife}}); \code{\link{orders}} gives the estimate of every
  order.
}
\seealso{\code{\link{jackknife}}, \code{\link{jackknife_incidence}}, \code{\link{orders}}.}
\examples{
# Bird counts at three sites.
birds <- read.csv(system.file("extdata", "birds.csv", package = "jkspecies"),
                  row.names = 1, check.names = FALSE)
x <- jackknife_abundance(birds)
x
plot(x)
plot(x[2, ])

# The marshes pooled, the open water apart.
jackknife_abundance(birds, group = c("marsh", "marsh", "open water"))
}
\keyword{models}
