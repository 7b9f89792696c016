// The shell's page-side script, injected after the start values into the top frame of every panel window.
