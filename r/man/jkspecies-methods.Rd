\name{jkspecies-methods}
\alias{jkspecies-methods}
\alias{print.jkspecies}
\alias{summary.jkspecies}
\alias{print.summary.jkspecies}
\alias{plot.jkspecies}
\alias{as.data.frame.jkspecies}
\alias{[.jkspecies}
\alias{rbind.jkspecies}
\title{Printing, Summarising, Plotting and Subsetting Jackknife Results}
\description{
  What a result of \code{\link{jackknife}}, \code{\link{jackknife_incidence}}
  or \code{\link{jackknife_abundance}} offers beyond its data frame.
}
\usage{
\method{print}{jkspecies}(x, digits = max(3L, getOption("digits") - 3L), \dots)
\method{summary}{jkspecies}(object, \dots)
\method{print}{summary.jkspecies}(x, digits = max(3L, getOption("digits") - 3L), \dots)
\method{plot}{jkspecies}(x, \dots)
\method{as.data.frame}{jkspecies}(x, \dots)
\method{[}{jkspecies}(x, \dots)
\method{rbind}{jkspecies}(\dots, deparse.level = 1)
}
\arguments{
  \item{x, object}{a result, or its summary.}
  \item{digits}{the significant digits printed.}
  \item{\dots}{for \code{plot}, graphical parameters passed to
    \code{\link[graphics]{plot}}; for \code{[}, the rows and columns, as for a
    data frame; for \code{rbind}, the results (and data frames) to bind;
    otherwise unused.}
  \item{deparse.level}{as for \code{\link[base]{rbind}}.}
}
\details{
  \code{print} shows a compact table: the title, S, the chosen order, the
  estimate, its standard error and the interval (and the status, where a data
  set failed). \code{summary} gives, for each data set, the table of its
  orders with the chosen one marked, as the program's report shows it, and
  the final estimate with its interval.

  \code{plot} of a single data set shows the estimate \eqn{N_k} of each order
  with bars of \eqn{\pm z}{+-z} standard errors (\eqn{z} the normal quantile
  of the level), S as a dotted line, the chosen order circled, and the final
  estimate with its interval where the interpolation puts it, between orders
  \eqn{m - 1} and \eqn{m}. Of several data sets it shows each estimate with
  its interval, and S, one line per title.

  \code{as.data.frame} drops the class and the order rows. The order rows
  travel with their data sets, each keyed by its data set's number and
  title: rows taken with \code{[}, results bound with \code{rbind}, and
  \pkg{dplyr}'s \code{filter}, \code{slice} and \code{arrange} keep
  exactly the order rows of the data sets they keep, in their order, and so
  do \code{summary} and \code{plot}. Where a data set's key finds no order
  rows (its number or title was changed, or it was bound from a plain data
  frame), or two bound results hold one key with different orders,
  \code{\link{orders}} says so. Taking fewer columns gives a plain data
  frame.
}
\value{
  \code{print} and \code{plot} return \code{x} invisibly; \code{summary} an
  object of class \code{"summary.jkspecies"}; \code{as.data.frame} a data
  frame.
}
\seealso{\code{\link{jackknife}}, \code{\link{orders}}.}
\examples{
birds <- read.csv(system.file("extdata", "birds.csv", package = "jkspecies"),
                  row.names = 1, check.names = FALSE)
x <- jackknife_abundance(birds)
print(x)
summary(x)
plot(x)
plot(x[3, ])
as.data.frame(x)
both <- rbind(x, jackknife(c(20, 5, 3, 2, 1), S = 31))
orders(both[c(4, 2), ])
}
\keyword{methods}
