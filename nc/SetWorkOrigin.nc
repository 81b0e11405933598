G10 L2 P{{coord}} X{{x}} Y{{y}} Z{{z}}
