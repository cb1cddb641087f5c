\name{jkspecies-package}
\alias{jkspecies-package}
\docType{package}
\title{Jackknife Estimates of Species Richness}
\description{
  Estimates the number of species in a community by the jackknife, with
  sequential order selection and interpolation between orders, from
  frequency counts (\code{\link{jackknife}}), from a table of samples by
  species (\code{\link{jackknife_incidence}}) or from a community matrix of
  sites by species (\code{\link{jackknife_abundance}}). The computation is
  the C++ core of the \command{jkspecies} program compiled into the package
  with the same floating-point rules (each operation rounded as written, no
  fast-math, whatever flags R compiles with), so that every number equals the
  program's \option{--format=csv} and \option{--orders} output to the last
  bit. Nothing is printed from the compiled code.
}
\seealso{\code{\link{orders}}, \code{\link{jkspecies-methods}}.}
\keyword{package}
