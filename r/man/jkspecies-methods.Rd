\name{jkspecies-methods}
\alias{jkspecies-methods}
\alias{print.jkspecies}
\alias{summary.jkspecies}
\alias{print.summary.jkspecies}
\alias{plot.jkspecies}
\alias{as.data.frame.jkspecies}
\alias{[.jkspecies}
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
}
\arguments{
  \item{x, object}{a result, or its summary.}
  \item{digits}{the significant digits printed.}
  \item{\dots}{for \code{plot}, graphical parameters passed to
    \code{\link[graphics]{plot}}; for \code{[}, the rows and columns, as for a
    data frame; otherwise unused.}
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

  \code{as.data.frame} drops the class and the order rows. Rows taken with
  \code{[} keep their order rows; taking fewer columns gives a plain data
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
}
\keyword{methods}
