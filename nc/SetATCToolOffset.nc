{"tofs{{slot}}":{{toolOffset}} }
{"tofs":null}
