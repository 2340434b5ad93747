// Query execution, the result grid, the structure view and the export command.
