// The SQL template catalogue.
